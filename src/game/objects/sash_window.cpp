/*
 * Works a window that opens, closes, cracks, breaks and can be climbed through. Using it flips the
 * open flag and sets a target angle, which update swings the sashes towards, while _block changes
 * the collider at once. Blows and contact forces share one health value, and damage that leaves
 * some of it adds the crack overlay. When none is left, do_break turns the panes of a breakable
 * window into jagged remnants, opens the way and throws shards. After that, use, blows and
 * contacts are turned away.
 */
#include "game/objects/sash_window.h"

#include <cmath>
#include <functional>
#include <memory>

#include "engine/assets/model_node.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "game/core/tex.h"
#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"
#include "game/props/prop.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"

namespace game {

namespace js = engine::js;

void SashWindow::_init_fixture() {
    const bool whole = reach::check_keys(id, "SashWindow", d, {"o", "hit", "sashes"});
    reach::check_object(id, "SashWindow", d, "o");
    const engine::json& o = js::obj(d, "o");
    _cx = js::numf(o, "cx");
    _y0 = js::numf(o, "y0");
    // The floor of 0.05 keeps the collider box and the shard area from shrinking to nothing or
    // turning negative.
    _h = std::max(0.05f, js::numf(o, "h", 1.0f));
    _w = std::max(0.05f, js::numf(o, "w", 1.0f));
    _z = js::numf(o, "zWall");
    // Reduced to a bare sign, so the climb distance does not depend on the recorded value; zero
    // counts as positive.
    _normal = js::numf(o, "normal", 1.0f) < 0 ? -1.0f : 1.0f;
    // A record that fails the key check gives a window that cannot break, whatever it says about
    // itself.
    _breakable = whole && js::boolean(o, "breakable", false);
    _hit = N("hit");
    for (const engine::json& s : js::arr(d, "sashes")) {
        Sash sash;
        sash.pivot = _env.loader
                         ? dynamic_cast<engine::Node3D*>(_env.loader->node(js::get(s, "pivot")))
                         : nullptr;
        // Sashes without a pivot are dropped here, which is why update can use the pivot
        // unchecked. A missing glass is allowed and tested where it is needed.
        if (!sash.pivot) continue;
        sash.yaw = js::numf(s, "yaw");
        sash.dir = js::numf(s, "dir", 1.0f);
        sash.glass = _env.loader ? _env.loader->node(js::get(s, "glass")) : nullptr;
        _sashes.push_back(sash);
    }
    // An optional key, so it is not among those checked above. Its presence decides which of the
    // two ways _block works.
    const engine::json& col = js::get(d, "col");
    if (col.is_object()) _col = col;
}

std::vector<PromptEntry> SashWindow::get_prompt() {
    std::vector<PromptEntry> out;
    if (!broken) out.push_back(P("E", t(open ? "prompt.closeWindow" : "prompt.openWindow")));
    if (passable()) out.push_back(P("Space", t("prompt.climbOut")));
    return out;
}

bool SashWindow::interact(const std::string& kind) {
    // Climbing is settled before the test for broken, which would otherwise refuse it along with
    // "use".
    if (kind == "climb") {
        if (!passable()) return false;
        if (Player* p = reach::player(_env)) p->climb_out(climb_point());
        return true;
    }
    if (kind != "use" || broken) return false;
    open = !open;
    target = open ? OPEN_ANGLE : 0.0f;
    snd("creak", {{"pos", U::to_json(_sound_pos())}, {"dur", 0.4}});
    // The way opens or closes at once, ahead of the swing that update still has to show.
    _block(!open);
    return true;
}

void SashWindow::on_hit(double dmg, const glm::vec3& /*dir*/, const glm::vec3& point,
                        const std::string& /*kind*/) {
    if (broken) return;
    hp -= float(dmg);
    if (hp > 0.0f) {
        _crack_glass();
        snd("glass", {{"pos", U::to_json(point)}, {"vol", 0.2}});
        return;
    }
    // A window that cannot break still cuts the hand that keeps hitting it.
    do_break();
    // Reached by each further blow once health is used up, since do_break returns at once for an
    // unbreakable window and leaves broken false.
    if (Player* p = reach::player(_env)) p->hurt(CUT, "notify.cut");
}

void SashWindow::on_contact_force(double force, PropLike* other) {
    if (!other || broken || force < FORCE_MIN) return;
    // A prop being carried does not damage the window by touching it.
    if (auto* prop = dynamic_cast<Prop*>(other); prop && prop->held) return;
    hp -= float(force / FORCE_PER_HP);
    if (hp <= 0.0f)
        do_break();
    else
        _crack_glass();
}

void SashWindow::update(double dt) {
    // Damping only nears its target, so a tiny remainder counts as arrived and the pivots are left
    // alone.
    if (std::abs(angle - target) < 0.0001f) return;
    angle = float(U::damp(angle, target, SWING_RATE, dt));
    // Yaw is the closed pose and dir scales the swing: with dir -1 an angle of 0.5 turns the sash
    // to yaw - 0.5, so a pair can open opposite ways.
    for (const Sash& s : _sashes) s.pivot->set_rotation_euler({0.0f, s.yaw + angle * s.dir, 0.0f});
}

void SashWindow::do_break() {
    if (broken || !_breakable) return;
    // Set first, because from here on _block refuses to put the collider back.
    broken = true;
    if (_env.game) _env.game->stats.add("broken");
    for (const Sash& s : _sashes)
        if (auto* pane = dynamic_cast<engine::Node3D*>(s.glass)) {
            // The remnants are shaped from the pane's mesh and placed at its pose, then the pane
            // is hidden along with any cracks hung on it.
            _leave_remnants(*pane);
            pane->set_visible(false);
        }
    _block(false);
    if (ShardSpawner* sh = reach::shards(_env)) {
        ShardSpec spec;
        spec.center = _center();
        spec.size = {0.9f * _w, 0.9f * _h, 0.05f};
        spec.n = SHARDS;
        spec.glass = true;
        spec.burst = 1.8f;
        sh->spawn(spec);
    }
    snd("glass", {{"pos", U::to_json(_center())}});
    if (_env.game)
        _env.game->emit_event("fixture:broken", engine::json{{"kind", "window"}, {"obj", id}});
}

void SashWindow::_crack_glass() {
    if (cracked) return;
    cracked = true;
    if (!_env.props) return;
    // A copy of each pane just in front of it, drawn with the crack texture.
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = "glassCracks";
    mat->albedo = glm::vec4(1.0f, 1.0f, 1.0f, 0.85f);
    mat->albedo_texture = Tex::cracks(_env.props->tex);
    mat->transparency = engine::render::Transparency::alpha_blend;
    mat->unshaded = true;
    // Drawn from both sides, so the cracks show from indoors and outdoors.
    mat->cull = engine::render::CullMode::none;
    mat->cast_shadow = false;
    mat->depth_write = false;
    for (const Sash& s : _sashes) {
        auto* pane = dynamic_cast<engine::assets::ModelNode*>(s.glass);
        if (!pane || !pane->mesh()) continue;
        auto* overlay = pane->make_child<engine::assets::ModelNode>("cracks", pane->mesh());
        // Stretching along z lifts the copy's faces off the pane's: one at z 0.005 moves to 0.008.
        // At equal depth the two would flicker.
        overlay->set_scale({1.0f, 1.0f, 1.6f});
        overlay->set_cast_shadow(false);
        for (size_t i = 0; i < overlay->surface_count(); ++i) overlay->set_surface_material(i, mat);
    }
}

// Builds a ring of glass teeth around the pane's outline from its bounding box. The teeth go under
// the pane's parent, not the pane, which is about to be made invisible. A pane without a mesh, a
// parent or a real extent leaves nothing.
void SashWindow::_leave_remnants(engine::Node3D& pane) const {
    auto* model = dynamic_cast<engine::assets::ModelNode*>(&pane);
    auto* holder = dynamic_cast<engine::Node3D*>(pane.parent());
    if (!model || !model->mesh() || !holder) return;
    const engine::render::Aabb box = model->mesh()->compute_aabb();
    if (box.empty()) return;
    const glm::vec2 lo(box.min), hi(box.max);
    const float z = box.center().z;
    // The same teeth on every peer and at every break of this window: a small generator
    // seeded by the fixture and the pane.
    uint32_t seed = uint32_t(std::hash<std::string>{}(id + pane.name())) | 1u;
    // A xorshift generator, for which a zero seed would stay zero for ever; hence the lowest bit
    // set above. A remainder of 0 gives a and 9999 gives b, so both ends can occur.
    auto rnd = [&seed](float a, float b) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return a + (b - a) * float(seed % 10000u) / 9999.0f;
    };
    engine::render::MeshSurface surf;
    auto tri = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        // Both windings, so the glass shows from the room and from the street.
        for (int side = 0; side < 2; ++side) {
            // The second pass swaps b and c, which reverses the winding to match the flipped
            // normal.
            glm::vec2 q[3] = {a, side ? c : b, side ? b : c};
            for (const glm::vec2& v : q) {
                surf.positions.emplace_back(v.x, v.y, z);
                surf.normals.emplace_back(0.0f, 0.0f, side ? -1.0f : 1.0f);
                // Texture coordinates run from 0 to 1 across the whole pane, so the teeth carry
                // the matching parts of its picture.
                surf.uvs.emplace_back((v.x - lo.x) / (hi.x - lo.x), (v.y - lo.y) / (hi.y - lo.y));
            }
        }
    };
    const glm::vec2 size = hi - lo;
    // The deepest a tooth can go, tied to the shorter side: a pane of 0.5 by 1.0 gives 0.14, and
    // teeth between 0.021 and 0.14 deep.
    const float reach = 0.28f * std::min(size.x, size.y);
    // Walk each edge of the pane in uneven steps; every step leaves a tooth pointing inward,
    // and the corners keep the biggest pieces, as glass held by its putty does.
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int e = 0; e < 4; ++e) {
        const glm::vec2 a = corners[e], b = corners[(e + 1) % 4];
        const float len = glm::length(b - a);
        // The corners run counter-clockwise, so a quarter turn to the left of each edge points
        // into the pane. Reversing their order would send the teeth outward.
        const glm::vec2 along = (b - a) / len, in(-along.y, along.x);
        // A rest of 0.01 or less is left bare instead of getting a sliver. The last step is cut to
        // what remains, so no tooth starts or ends past the corner.
        for (float t = 0.0f; t < len - 0.01f;) {
            const float step = std::min(len - t, rnd(0.05f, 0.16f));
            const glm::vec2 p0 = a + along * t, p1 = a + along * (t + step);
            const glm::vec2 tip =
                a + along * (t + step * rnd(0.2f, 0.8f)) + in * rnd(0.15f, 1.0f) * reach;
            tri(p0, p1, tip);
            t += step;
        }
        // An extra piece at the edge's starting corner, reaching along the edge and diagonally
        // inward, so each of the four corners gets one.
        tri(a, a + along * rnd(0.5f, 1.2f) * reach, a + (along + in) * rnd(0.4f, 0.9f) * reach);
    }
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->name = "glassRemnants";
    surf.material = model->surface_material(0);
    mesh->surfaces.push_back(std::move(surf));
    auto* teeth = holder->make_child<engine::assets::ModelNode>("remnants", mesh);
    // The vertices are in the pane's own coordinates, so the new node needs the pane's position
    // and rotation to line up with it.
    teeth->set_position(pane.position());
    teeth->set_rotation(pane.rotation());
    teeth->set_cast_shadow(false);
}

glm::vec3 SashWindow::climb_point() const {
    // The normal picks the side: with the wall at z 2 and a normal of -1 the point is at z 1.25.
    return {_cx, _y0 + 0.3f, _z + 0.75f * _normal};
}

WorldBody* SashWindow::made_collider() const {
    return _made.get();
}

engine::json SashWindow::state_json() const {
    return {{"open", open}, {"cracked", cracked}, {"broken", broken}, {"angle", angle}, {"hp", hp}};
}

// Closes or opens the way for bodies. A recorded collider is restored or removed through the
// world; without one, a thin box is made on closing and freed on opening. A broken window is
// treated as open even when asked to block.
void SashWindow::_block(bool on) {
    if (!_col.is_null()) {
        if (!_env.world) return;
        if (on && !broken)
            _env.world->restore_collider(_col);
        else
            _env.world->remove_collider(_col);
        return;
    }
    if (on && !broken) {
        // A box that is still there is kept, so closing twice does not stack two.
        if (!_made.get() && _env.world)
            _made = engine::WeakRef<WorldBody>(
                _env.world->make_box(_center(), {_w / 2, _h / 2, 0.03f}, id));
        return;
    }
    if (WorldBody* b = _made.get()) {
        b->space().world().set_collision(b->id(), 0, 0);  // at once; the node goes after the frame
        b->queue_free();
    }
    // Forgotten at once, so a closing in the same frame makes a new box instead of finding the one
    // waiting to be freed.
    _made.reset();
}

glm::vec3 SashWindow::_center() const {
    return {_cx, _y0 + _h / 2, _z};
}

glm::vec3 SashWindow::_sound_pos() const {
    // Without a hit node the sound comes from the middle of the lower edge.
    return _hit ? wpos(_hit) : glm::vec3(_cx, _y0, _z);
}

}  // namespace game
