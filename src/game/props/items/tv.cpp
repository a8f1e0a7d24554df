// The TV: an animated picture on its screen, mountable on the wall, switched with "use" while
// mounted; broken, it cracks, smokes and sparks for a while.
#include <algorithm>

#include "engine/assets/model_node.h"
#include "engine/core/random.h"
#include "engine/render/nodes3d.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/props/item_hooks.h"
#include "game/props/item_looks.h"
#include "game/props/items/item_states.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

using engine::assets::ModelNode;

// The screen's emission energy, kept for the state and the network. The material has no
// emission texture, so a glowing screen is drawn as its own picture without the room's
// shading, dimmer as the energy falls (a plain emission would wash the picture out white).
void set_screen(Prop& p, float energy) {
    // A zero energy means off: the panel goes back to room shading with its albedo at full white,
    // so the texture shows undimmed by any factor. Above zero, the albedo scales with the energy:
    // half of TV_ENERGY_ON gives k = 0.5, and anything over TV_ENERGY_ON is capped at 1.
    TvState& s = make_state<TvState>(p);
    s.screen_energy = energy;
    if (const engine::render::MaterialRef& mat = s.screen_mat) {
        mat->unshaded = energy > 0.0f;
        float k = energy > 0.0f ? std::min(1.0f, energy / ItemHooks::TV_ENERGY_ON) : 1.0f;
        mat->albedo = glm::vec4(k, k, k, 1.0f);
    }
}

void draw_screen(Prop& p, double dt, const std::string& mode) {
    // Does nothing for a TV without its state or screen, so callers need not check first.
    if (TvState* s = state_of<TvState>(p); s && s->screen) s->screen->draw(dt, mode);
}

// Derives the energy from the prop's state alone, so on_spawn and net_refresh reach the same look
// as the switch and the break do. Off wins over broken: a broken set that was off stays dark.
float energy_for(const Prop& p) {
    if (!is_on(p)) return 0.0f;
    return p.broken ? ItemHooks::TV_ENERGY_BROKEN : ItemHooks::TV_ENERGY_ON;
}

// The crack overlay: a quad over the screen, facing out of it.
void add_cracks(Prop& p) {
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->name = "tvCracks";
    engine::render::MeshSurface s;
    // Half extents: doubled they give 1.12 by 0.64, the figures on_spawn passes to find the screen
    // mesh. Change both together or the cracks no longer cover the screen.
    const float w = 0.56f, h = 0.32f;
    s.positions = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    s.normals.assign(4, glm::vec3(0, 0, 1));
    s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Both triangles run counter-clockwise seen from +z, matching the normals.
    s.indices = {0, 1, 2, 0, 2, 3};
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = "tvCracks";
    mat->albedo = glm::vec4(1.0f, 1.0f, 1.0f, 0.9f);
    mat->albedo_texture = Tex::cracks(p.env().tex);
    mat->transparency = engine::render::Transparency::alpha_blend;
    mat->unshaded = true;
    mat->cast_shadow = false;
    s.material = mat;
    mesh->surfaces.push_back(std::move(s));
    auto* overlay = p.group->make_child<ModelNode>("cracks", mesh);
    // Moved forward along z, so that the overlay does not share a plane with the screen and
    // flicker against it.
    overlay->set_position({0.0f, 0.0f, 0.034f});
    overlay->set_meta("keepMat", true);
    overlay->set_cast_shadow(false);
}

class Tv final : public ItemBehaviour {
public:
    void init_state(const ItemDef&, engine::json& state) const override {
        state["on"] = false;
        state["mounted"] = false;
    }

    void on_spawn(Prop& p) const override {
        TvState& s = make_state<TvState>(p);
        // The seed follows the prop counter, which the prop's setup raises before this hook runs,
        // so each spawned set gets its own: counter 3 gives 3 * 7919 + 1 = 23758.
        s.screen = std::make_shared<Tex::Screen>(uint64_t(p.env().prop_uid) * 7919u + 1u);
        auto mat = std::make_shared<engine::render::MaterialDesc>();
        mat->name = "tvScreen";
        mat->albedo_texture = s.screen->tex;
        mat->roughness = 0.12f;
        mat->metallic = 0.2f;
        s.screen_mat = mat;
        s.acc = 0.0;
        for (ModelNode* m : ItemLooks::meshes_sized(p, 1.12f, 0.03f, 0.64f, 0.03f, 0.01f)) {
            // All screen surfaces share this one material, so set_screen changes them together
            // through screen_mat.
            for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
            m->set_meta("keepMat", true);
        }
        // Needs screen_mat in place. The energy is read from the state because a restored TV may
        // arrive already switched on.
        set_screen(p, energy_for(p));
    }

    void update(Prop& p, double step) const override {
        TvState* s = state_of<TvState>(p);
        if (!s) return;
        s->acc += step;
        // Smoke and sparks depend on the break alone, so a set that was off smokes too. Comparing
        // a random number with step * rate keeps the average independent of the step: at 1/60 s,
        // step * 6 is 0.1, about six puffs a second, and sparks come about twice a second.
        if (p.broken && s->smoke_t > 0.0) {
            s->smoke_t -= step;
            engine::Rng& rng = p.env().rng;
            glm::vec3 pos = p.pos();
            if (fx(p) && rng.uniform() < step * 6.0)
                fx(p)->smoke(pos + glm::vec3(0, 0.3f, 0), 1.0f, true);
            if (rng.uniform() < step * 2.0) {
                if (fx(p)) fx(p)->sparks(pos, 6);
                sound(p, "spark", {{"pos", at(pos)}, {"gap", 0.5}});
            }
        }
        // Drawing waits for a full frame time, then hands over all the time gathered, so the
        // animation keeps pace when steps are longer than a frame. The time is cleared while off
        // as well, so switching on does not start with a jump.
        if (s->acc < ItemHooks::TV_FRAME) return;
        if (is_on(p)) draw_screen(p, s->acc, p.broken ? "broken" : "on");
        s->acc = 0.0;
    }

    std::vector<PromptEntry> get_prompt(Prop& p) const override {
        if (is_mounted(p)) {
            if (p.broken) return {ItemHooks::P("E", ItemHooks::t(p, "prompt.tvBroken"))};
            return {
                ItemHooks::P("E", ItemHooks::t(p, is_on(p) ? "prompt.turnOff" : "prompt.turnOn"))};
        }
        std::string broken = p.broken ? " (" + ItemHooks::t(p, "ui.broken") + ")" : std::string();
        return {take_prompt(p, broken)};
    }

    // A mounted TV answers every kind, so it is never picked up.
    bool interact(Prop& p, const std::string& kind) const override {
        // False lets Prop::interact carry on and try to pick the TV up.
        if (!is_mounted(p)) return false;
        if (kind == "use" && !p.broken) {
            bool now = !is_on(p);
            p.state["on"] = now;
            set_screen(p, now ? ItemHooks::TV_ENERGY_ON : 0.0f);
            sound(p, now ? "tvOn" : "click", {{"pos", at(p.pos())}});
            // update draws only while the set is on, so the last picture would stay on the panel
            // unless the "off" one is drawn here.
            if (!now) draw_screen(p, 0.0, "off");
        }
        return true;
    }

    // In multiplayer, Prop::interact sends these actions to the owner instead of running them
    // locally. An unmounted TV is left out because "use" then means picking it up.
    bool is_owner_action(const Prop& p, const std::string& kind) const override {
        return kind == "use" && is_mounted(p);
    }

    void on_break(Prop& p) const override {
        if (p.group) add_cracks(p);
        make_state<TvState>(p).smoke_t = ItemHooks::TV_SMOKE_TIME;
        // Drawn at once and even when the set is off, since update would never draw the broken
        // picture for a dark one.
        draw_screen(p, 0.0, "broken");
        set_screen(p, is_on(p) ? ItemHooks::TV_ENERGY_BROKEN : 0.0f);
        glm::vec3 pos = p.pos();
        if (fx(p)) fx(p)->sparks(pos, 30);
        sound(p, "glass", {{"pos", at(pos)}, {"vol", 0.7}});
        sound(p, "spark", {{"pos", at(pos)}});
        p.env().game.toast(ItemHooks::t(p, "notify.tvBroken"), "bad");
    }

    void net_refresh(Prop& p, const engine::json& old) const override {
        TvState* s = state_of<TvState>(p);
        if (!s || !s->screen) return;
        // Recomputed on each refresh, which also covers a TV that broke without its "on" value
        // changing.
        set_screen(p, energy_for(p));
        // Only the change from on to off needs a drawing here; while on, update keeps the picture
        // moving.
        if (!is_on(p) && engine::js::boolean(old, "on", false)) draw_screen(p, 0.0, "off");
    }
};

}  // namespace

const ItemBehaviour& tv_behaviour() {
    static const Tv behaviour;
    return behaviour;
}

}  // namespace game::items
