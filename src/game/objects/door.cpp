#include "game/objects/door.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "game/core/item_defs.h"
#include "game/core/phys.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/objects/fixture_reach_impl.h"
#include "game/props/prop.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"

namespace game {

namespace js = engine::js;

void Door::_init_fixture() {
    reach::check_keys(id, "Door", d, {"o", "pivot", "leaf", "body"});
    reach::check_object(id, "Door", d, "o");
    const engine::json& o = js::obj(d, "o");
    _max = js::numf(o, "max", 1.6f);
    _yaw = js::numf(o, "yaw", 0.0f);
    _dir = js::numf(o, "dir", 1.0f) < 0 ? -1.0f : 1.0f;
    _breakable = js::boolean(o, "breakable", true);
    _metal = js::boolean(o, "metal", false);
    _glass = js::boolean(o, "glass", false);
    _w = std::max(0.05f, js::numf(o, "w", 0.9f));
    _h = std::max(0.05f, js::numf(o, "h", 2.05f));
    _t = std::max(0.01f, js::numf(o, "t", 0.05f));
    angle = js::numf(d, "angle", 0.0f);
    target = js::numf(d, "target", angle);
    hp = js::numf(d, "hp", 12.0f);
    pivot = dynamic_cast<engine::Node3D*>(N("pivot"));
    leaf = N("leaf");
    body_ref = js::get(d, "body");
    if (_env.world)
        if (WorldBody* b = _env.world->body(body_ref)) {
            _body = engine::WeakRef<WorldBody>(b);
            _body_at = b->pose().position;
        }
    if (js::boolean(d, "broken", false)) {
        // Broken before the day began: no leaf, no collider, nothing to aim at.
        broken = true;
        if (auto* l = dynamic_cast<engine::Node3D*>(leaf)) l->set_visible(false);
        _drop_body();
        return;
    }
    if (angle != 0.0f) _turn(_yaw + angle * _dir);
}

std::vector<PromptEntry> Door::get_prompt() {
    if (broken) return {};
    if (custom_prompt) return custom_prompt();
    return {P("E", t(is_open() ? "prompt.close" : "prompt.open"))};
}

bool Door::interact(const std::string& kind) {
    if (kind != "use" || broken) return false;
    target = is_open() ? 0.0f : _max;
    if (is_open()) {
        snd("creak", {{"pos", U::to_json(wpos(pivot))}, {"dur", 0.7}});
        if (on_open) on_open();
    } else {
        _closing = true;
    }
    return true;
}

void Door::open() {
    if (!broken) target = _max;
}

void Door::update(double dt) {
    if (broken || !pivot) return;
    const float before = angle;
    angle = _clear_swing(float(U::damp(angle, target, SWING_RATE, dt)), dt);
    if (std::abs(angle - before) > 0.00001f) _turn(_yaw + angle * _dir);
    if (_closing && angle < SHUT_ANGLE) {
        _closing = false;
        snd("doorClose", {{"pos", U::to_json(wpos(pivot))}});
    }
}

void Door::on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                  const std::string& /*kind*/) {
    if (broken) return;
    const engine::json at = U::to_json(point);
    snd("punch", {{"pos", at}});
    snd("impact", {{"pos", at}, {"material", _metal ? "metal" : "wood"}, {"strength", 6}});
    if (!_breakable) return;
    hp -= float(dmg);
    if (FX* fx = reach::fx(_env)) fx->dust(point, 5, DUST);
    if (hp <= 0.0f) break_off(dir);
}

void Door::on_contact_force(double force, PropLike* other) {
    if (auto* prop = dynamic_cast<Prop*>(other); prop && prop->held) return;
    if (!_breakable || broken || force < FORCE_MIN) return;
    const double now = reach::now(_env);
    if (last_hit >= 0.0 && now - last_hit < FORCE_GAP) return;
    last_hit = now;
    hp -= float(force / FORCE_PER_HP);
    if (hp <= 0.0f) break_off();
}

void Door::break_off(std::optional<glm::vec3> dir) {
    if (broken) return;
    broken = true;
    _closing = false;
    if (_env.game) _env.game->stats.add("broken");

    auto* leaf3 = dynamic_cast<engine::Node3D*>(leaf);
    const glm::vec3 at = _leaf_pos();
    const glm::quat rot = leaf3 ? leaf3->global_rotation() : glm::quat(1, 0, 0, 0);
    _drop_body();

    Prop* prop = nullptr;
    if (_env.props && leaf3) {
        ItemDefRef def = std::make_shared<ItemDef>(ItemDefs::door_def({_w, _h, _t}, _glass));
        PropSpawnOpts opts;
        opts.quat = rot;
        opts.group = leaf3;
        Net& net = _env.props->net;
        if (net.mp() && net.ctx().empty()) {
            // A break that no action replays (not through the router): the leaf is named as
            // a late joiner rebuilds it, owned by the host, so every peer's leaf agrees.
            net_ctx = "lj_" + id;
            ActionContext scope(net, net_ctx, 1, false);
            prop = Prop::create(*_env.props, def, at, opts);
        } else {
            prop = Prop::create(*_env.props, def, at, opts);
        }
    }
    if (prop) {
        _debris = engine::WeakRef<Prop>(prop);
        leaf = nullptr;  // it belongs to the prop now
        if (dir)
            _env.props->physics.apply_impulse(prop->body(),
                                              {60.0f * dir->x, 20.0f, 60.0f * dir->z});
    } else if (leaf3) {
        leaf3->set_visible(false);
    }

    snd("woodBreak", {{"pos", U::to_json(at)}});
    if (_glass) {
        snd("glass", {{"pos", U::to_json(at)}});
        if (ShardSpawner* sh = reach::shards(_env)) {
            ShardSpec spec;
            spec.center = at;
            spec.size = {0.5f, 1.0f, 0.1f};
            spec.n = 8;
            spec.glass = true;
            sh->spawn(spec);
        }
    }
    if (FX* fx = reach::fx(_env)) fx->dust(at, 20, DUST);
    if (_env.game)
        _env.game->emit_event("fixture:broken", engine::json{{"kind", "door"}, {"obj", id}});
}

Prop* Door::debris() const {
    return _debris.get();
}

engine::json Door::state_json() const {
    return {{"angle", angle}, {"target", target}, {"broken", broken}, {"hp", hp}};
}

void Door::_turn(float yaw) {
    if (pivot) pivot->set_rotation_euler({0.0f, yaw, 0.0f});
    if (turn_body) {
        turn_body(yaw);
    } else if (WorldBody* b = _body.get()) {
        b->set_pose(_body_at, glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
}

float Door::_clear_swing(float next, double dt) const {
    if (!_env.props || std::abs(next - angle) <= 0.00001f) return next;
    engine::physics::PhysicsWorld& physics = _env.props->physics;
    // The leaf's box where this step would put it; a little thicker than the leaf, so the
    // door notices a prop just before it strikes.
    const glm::quat rot = glm::angleAxis(_yaw + next * _dir, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 center = wpos(pivot) + rot * glm::vec3(_w / 2.0f, _h / 2.0f, 0.0f);
    engine::physics::ShapeQuery q;
    q.shape =
        engine::physics::ShapeDesc::box({_w / 2.0f - 0.02f, _h / 2.0f - 0.03f, _t / 2.0f + 0.03f});
    q.from = {center, rot};
    q.mask = Phys::HELD | Phys::PROP;
    // A growing yaw moves the leaf toward its own -z face: only what lies on the face the
    // leaf moves into is in its way (a box resting against a door that opens away is not).
    const glm::vec3 ahead =
        rot * glm::vec3(0.0f, 0.0f, (next - angle) * _dir > 0.0f ? -1.0f : 1.0f);
    bool loose = false;
    for (const auto& hit : physics.overlap(q)) {
        if (glm::dot(physics.transform(hit.body).position - center, ahead) <= 0.0f) continue;
        // A carried prop holds the door where it is: the carrier steps back and it goes on.
        if (physics.layer(hit.body) & Phys::HELD) return angle;
        loose = true;
    }
    if (!loose) return next;
    const float step = GENTLE_RATE * float(dt);
    return angle + std::clamp(next - angle, -step, step);
}

void Door::_drop_body() {
    // The loader keeps its kinematic bodies by id, so the body stays and only stops colliding.
    if (WorldBody* b = _body.get()) b->space().world().set_collision(b->id(), 0, 0);
    _body.reset();
    turn_body = nullptr;
    if (_env.world) _env.world->remove_hits(id, pivot);
}

glm::vec3 Door::_leaf_pos() const {
    if (auto* l = dynamic_cast<const engine::Node3D*>(leaf)) return l->global_position();
    return wpos(pivot);
}

}  // namespace game
