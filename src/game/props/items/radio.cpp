// The radio: "alt" switches it; while on it plays the radio loop at its place.
#include "game/props/item_hooks.h"
#include "game/props/items/item_states.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

// The handle is cleared after stopping, so a second call, such as on_remove for a radio already
// off, does nothing.
void stop_music(Prop& p) {
    RadioState* s = state_of<RadioState>(p);
    if (!s) return;
    if (s->music) s->music->stop();
    s->music.reset();
}

// Flips the state first, then makes the sound match. With no loop function or a null handle the
// radio still counts as on and the other music is still paused, but no RadioState is made for it.
bool switch_radio(Prop& p) {
    bool now = !is_on(p);
    p.state["on"] = now;
    if (now) {
        SoundHandleRef music;
        if (p.env().loop) music = p.env().loop("radio", {{"pos", at(p.pos())}, {"vol", 0.5}});
        if (music) make_state<RadioState>(p).music = music;
        if (p.env().pause_music) p.env().pause_music();
    } else {
        stop_music(p);
        if (p.env().resume_music) p.env().resume_music();
    }
    sound(p, "click", {{"pos", at(p.pos())}});
    return true;
}

class Radio final : public ItemBehaviour {
public:
    void init_state(const ItemDef&, engine::json& state) const override { state["on"] = false; }

    void update(Prop& p, double) const override {
        // The loop was started at the place of the switch; moving it here lets it follow a radio
        // that is carried or pushed.
        if (RadioState* s = state_of<RadioState>(p); s && s->music) s->music->set_pos(p.pos());
    }

    std::vector<PromptEntry> get_prompt(Prop& p) const override {
        return {take_prompt(p),
                ItemHooks::P("R", ItemHooks::t(p, is_on(p) ? "prompt.turnOff" : "prompt.turnOn"))};
    }

    bool interact(Prop& p, const std::string& kind) const override {
        return kind == "alt" && switch_radio(p);
    }

    bool is_owner_action(const Prop&, const std::string& kind) const override {
        return kind == "alt";
    }

    void on_remove(Prop& p) const override { stop_music(p); }

    // The owner's switch runs here too, so that the loop and the click follow it.
    void net_refresh(Prop& p, const engine::json& old) const override {
        // The new state is already on the prop, so it is turned back for switch_radio to flip.
        // From old false to new true, "on" is set to false, then flipped to true, and the loop
        // starts. Equal values return first, so a refresh about some other key does not restart
        // the loop.
        bool now = is_on(p);
        if (now == engine::js::boolean(old, "on", false)) return;
        p.state["on"] = !now;
        switch_radio(p);
    }
};

}  // namespace

const ItemBehaviour& radio_behaviour() {
    static const Radio behaviour;
    return behaviour;
}

}  // namespace game::items
