#pragma once
#include "engine/scene/tween.h"
#include "engine/ui/control.h"

namespace engine::ui {

// Value tweens on a control's properties, bound to the control (a freed control stops its
// tween). They run on the scene tree's frames; outside a tree they do nothing. Each starts
// from the property's current value.
TweenRef tween_modulate(Control& c, glm::vec4 to, double duration, Ease ease = Ease::linear);
TweenRef tween_alpha(Control& c, float to, double duration, Ease ease = Ease::linear);
TweenRef tween_rotation(Control& c, float to_radians, double duration, Ease ease = Ease::linear);
TweenRef tween_scale(Control& c, glm::vec2 to, double duration, Ease ease = Ease::linear);
TweenRef tween_position(Control& c, glm::vec2 to, double duration, Ease ease = Ease::linear);

}  // namespace engine::ui
