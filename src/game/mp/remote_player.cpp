/*
 * Shows another peer's player here, posed from the states that peer sends. `apply` stores a
 * packet's values as targets, and `frame_update` eases the shown position and yaw toward them;
 * `_place_parts` then brings the collision bodies and the label along. The body model reads its
 * pose through `like`, which pairs the eased position with the raw values of the last packet. Hits
 * travel the other way, out through the net to the peer struck. Parts are built in `enter_tree`
 * and may be absent, so the other methods test each before use.
 */
#include "game/mp/remote_player.h"

#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/net/net.h"
#include "game/npc/town_views.h"
#include "game/world/physics_space.h"

namespace game {

namespace {

// Visits `n` first and then its whole subtree, since models may hang at any depth.
void each_model(engine::Node& n, const std::function<void(engine::assets::ModelNode&)>& fn) {
    if (auto* m = dynamic_cast<engine::assets::ModelNode*>(&n)) fn(*m);
    for (const auto& c : n.children()) each_model(*c, fn);
}

// Brings an angle into [-pi, pi). For 3.5: plus pi is 6.642, the remainder by two pi is 0.358,
// less pi gives -2.783, the same heading.
float wrap_angle(float a) {
    const float two_pi = 2.0f * engine::pi<float>;
    a = std::fmod(a + engine::pi<float>, two_pi);
    // `fmod` keeps the sign of its dividend, so angles below -pi come out negative here and need
    // one more turn.
    if (a < 0.0f) a += two_pi;
    return a - engine::pi<float>;
}

}  // namespace

RemotePlayer::RemotePlayer(int peer, Net& net, AvatarWorld world)
    : engine::Node3D(std::string("Remote_") + std::to_string(peer)),
      peer_id(peer),
      _net(net),
      _world(world) {}

RemotePlayer::~RemotePlayer() = default;

void RemotePlayer::enter_tree() {
    // Entering the tree a second time must not add a second body and label.
    if (_built) return;
    _built = true;
    if (_world.files) {
        BodyEnv env{*_world.files, _world.defs, [this] { return _clock; }};
        auto body = std::make_unique<HoboBody>(env, [this] { return like(); });
        body->set_visible(false);
        _hobo = engine::WeakRef<HoboBody>(add_child(std::move(body)));
        each_model(*_hobo.get(), [](engine::assets::ModelNode& m) { m.set_layers(LAYER); });
    }
    if (_world.render) {
        engine::render::LabelDesc d;
        // A nick set before the tree was entered arrives through the fields, as `set_nick` had no
        // label to change yet.
        d.text = nick;
        d.font_size = 40.0f;
        d.pixel_size = 0.0032f;
        d.color = colour;
        d.outline_color = {0.0f, 0.0f, 0.0f, 0.85f};
        d.outline_size = 10;
        d.on_top = true;
        d.render_priority = 10;
        auto* l = make_child<engine::render::Label3D>(*_world.render, d, "Label");
        l->set_visible(false);
        _label = engine::WeakRef<engine::render::Label3D>(l);
    }
    _bodies = std::make_unique<TownBodies>(*this, _world.space, RADIUS, HEIGHT, CENTER, HIT_HALF,
                                           HIT_CENTER, true);
    // Out of the way until the first packet says where he stands.
    _bodies->place({0.0f, -50.0f, 0.0f}, 0.0f);
}

void RemotePlayer::set_nick(const std::string& new_nick, const glm::vec4& c) {
    nick = new_nick;
    colour = c;
    if (auto* l = _label.get()) {
        // Starts from the label's own description, so size, outline and priority stay as built.
        engine::render::LabelDesc d = l->desc();
        d.text = nick;
        d.color = colour;
        l->set_desc(d);
    }
}

void RemotePlayer::apply(const PlayerState& s) {
    last = s;
    target_pos = s.pos;
    target_yaw = s.yaw;
    pitch = s.pitch;
    // The first packet is taken at once; easing would slide him in from the origin.
    if (!has_state) {
        has_state = true;
        pos = target_pos;
        yaw = target_yaw;
        if (auto* h = _hobo.get()) h->set_visible(true);
        _place_parts();
    }
}

PlayerLike RemotePlayer::like() const {
    PlayerLike o;
    o.feet_vis = pos;
    o.yaw = yaw;
    o.hspeed = last.hspeed;
    o.vel = last.vel;
    o.grounded = last.grounded;
    o.crouching = last.crouching;
    o.running = last.running;
    o.dead = last.dead;
    o.drink_t = last.drink_t;
    o.hurt_t = last.hurt_t;
    o.fatigue = last.fatigue;
    return o;
}

void RemotePlayer::frame_update(double dt) {
    _clock += dt;
    if (!has_state) return;
    // Only level motion is drawn ahead: at 6 m/s the aim lies 0.3 m in front of the packet's
    // position. Vertical speed is left out.
    const glm::vec3 ahead = target_pos + glm::vec3(last.vel.x, 0.0f, last.vel.z) * LEAD;
    if (glm::distance(pos, ahead) > SNAP)
        pos = ahead;
    else
        pos += (ahead - pos) * float(1.0 - std::exp(-14.0 * dt));
    // The inner wrap picks the shorter way round: from 3.0 to -3.0 the difference of -6.0 becomes
    // +0.283. The exponential makes the easing independent of frame rate; at 60 frames a second it
    // covers about 23% of the gap per frame.
    yaw = wrap_angle(yaw + wrap_angle(target_yaw - yaw) * float(1.0 - std::exp(-16.0 * dt)));
    if (auto* h = _hobo.get()) h->update_body(dt, like());
    _place_parts();
}

void RemotePlayer::_place_parts() {
    if (_bodies) {
        _bodies->place(pos, yaw);
        _bodies->set_body_layer(!last.dead);
    }
    if (auto* l = _label.get()) {
        const glm::vec3 at = pos + glm::vec3(0.0f, last.crouching ? 1.45f : 2.12f, 0.0f);
        // Turned to the camera, so it reads from every side.
        float face = yaw;
        // No null test is needed: a label exists only if `enter_tree` found a render world.
        const auto& rw = *_world.render;
        if (const auto* cam = rw.camera(rw.current_camera())) {
            const glm::vec3 eye(cam->transform[3]);
            // Yaw 0 looks along +Z, hence x before z: a camera straight along +X gives a quarter
            // turn.
            face = std::atan2(eye.x - at.x, eye.z - at.z);
        }
        l->set_position(at);
        l->set_rotation(glm::angleAxis(face, glm::vec3(0, 1, 0)));
        l->set_visible(!last.dead);
    }
}

bool RemotePlayer::blocks() const {
    return _bodies && _bodies->has_body() && _world.space &&
           _world.space->world().layer(_bodies->body()) != 0;
}

glm::vec3 RemotePlayer::head_pos() const {
    return pos + glm::vec3(0.0f, last.crouching ? 1.4f : 2.0f, 0.0f);
}

void RemotePlayer::on_hit(double damage, const glm::vec3& dir, const glm::vec3&,
                          const std::string& kind) {
    const glm::vec3 d = engine::is_finite(dir) ? dir : glm::vec3(0.0f);
    _net.hit_player(peer_id, damage, d, kind.empty() ? "punch" : kind);
}

void RemotePlayer::trigger(const std::string& action) {
    if (auto* h = _hobo.get()) h->trigger(action);
}

void RemotePlayer::play_emote(const std::string& id) {
    if (auto* h = _hobo.get()) h->emote(id);
}

void RemotePlayer::set_pack(const std::vector<std::string>& ids) {
    std::vector<ItemRecordRef> slots;
    for (size_t i = 0; i < 4; ++i) {
        _pack[i] = i < ids.size() ? ids[i] : "";
        slots.push_back(_pack[i].empty() ? nullptr : make_item(_pack[i]));
    }
    if (auto* h = _hobo.get()) {
        h->refresh_backpack(slots);
        // The pass in `enter_tree` reached only the models present then, so the layer is set over
        // the whole body again after a refresh.
        each_model(*h, [](engine::assets::ModelNode& m) { m.set_layers(LAYER); });
    }
}

}  // namespace game
