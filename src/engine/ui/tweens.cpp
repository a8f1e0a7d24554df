/*
 * Builds one-property animations for a control: each function asks the control for a tween, gives
 * it the current value as the start, and returns it so the caller can hold or extend it. Each step
 * goes through guarded(), so a step that finds the control gone writes nothing.
 */
#include "engine/ui/tweens.h"

namespace engine::ui {

namespace {

// The setters run only while the control lives: the tween is owned by the control's node,
// and a WeakRef guards the pointer all the same.
template <class V, class F>
std::function<void(V)> guarded(Control& c, F f) {
    return [ref = WeakRef<Control>(&c), f](V v) {
        if (Control* ctl = ref.get()) f(*ctl, v);
    };
}

}  // namespace

TweenRef tween_modulate(Control& c, glm::vec4 to, double d, Ease e) {
    TweenRef t = c.create_tween();
    t->value(c.modulate, to, d, e,
             guarded<glm::vec4>(c, [](Control& k, glm::vec4 v) { k.modulate = v; }));
    return t;
}

TweenRef tween_alpha(Control& c, float to, double d, Ease e) {
    TweenRef t = c.create_tween();
    // Only the alpha channel is written, so colour changes made meanwhile survive.
    t->value(c.modulate.a, to, d, e,
             guarded<float>(c, [](Control& k, float v) { k.modulate.a = v; }));
    return t;
}

TweenRef tween_rotation(Control& c, float to, double d, Ease e) {
    TweenRef t = c.create_tween();
    t->value(c.rotation, to, d, e, guarded<float>(c, [](Control& k, float v) { k.rotation = v; }));
    return t;
}

TweenRef tween_scale(Control& c, glm::vec2 to, double d, Ease e) {
    TweenRef t = c.create_tween();
    // The pair travels as a vec3 with z = 0, and the setter drops z again.
    t->value(glm::vec3(c.scale, 0), glm::vec3(to, 0), d, e,
             guarded<glm::vec3>(c, [](Control& k, glm::vec3 v) { k.scale = glm::vec2(v); }));
    return t;
}

TweenRef tween_position(Control& c, glm::vec2 to, double d, Ease e) {
    TweenRef t = c.create_tween();
    // Steps go through set_position, not a plain field as in the other tweens.
    t->value(glm::vec3(c.position(), 0), glm::vec3(to, 0), d, e,
             guarded<glm::vec3>(c, [](Control& k, glm::vec3 v) { k.set_position(glm::vec2(v)); }));
    return t;
}

}  // namespace engine::ui
