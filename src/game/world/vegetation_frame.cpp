// The lawn's frame: the wind clock, the pushers and footprints, the trample map, the grass
// parameters and the falling leaves.
#include <algorithm>
#include <cmath>

#include "game/core/game.h"
#include "game/world/vegetation.h"

namespace game {

namespace render = engine::render;

void Vegetation::frame_update(double dt) {
    if (!_built) return;
    std::optional<glm::vec3> cam;
    glm::vec3 fwd(0, 0, -1);
    if (_env.render)
        if (const render::CameraDesc* c = _env.render->camera(_env.render->current_camera())) {
            // Column 3 of the camera's transform is its position and column 2 its backward axis,
            // hence the minus sign below.
            cam = glm::vec3(c->transform[3]);
            fwd = -glm::vec3(c->transform[2]);
        }
    step(dt, cam, fwd);
}

void Vegetation::step(double dt, const std::optional<glm::vec3>& camera, const glm::vec3& forward) {
    if (!_built || _env.game.state == GameState::paused) return;
    _wind_t += dt;
    // Swings between 0.5 and 1.2 over about 48 seconds (2 pi / 0.13).
    _wind_k = 0.85 + 0.35 * std::sin(0.13 * _wind_t);
    for (const render::MaterialRef& m : _wind_mats)
        m->uniforms["wind"] = {float(_wind_t), float(_wind_k), 0.0f, 0.0f};
    if (!camera) return;
    _camera = *camera;
    _forward = forward;

    // Gathering comes first, so that this frame's footprints are in the map before it is stepped
    // and _push is fresh for the uniforms below.
    _gather_pushers(dt, *camera);
    _trample.step(dt);

    // The wind direction sways between 0.15 and 1.15 radians, around the 0.65 the grass materials
    // start with.
    const float ang = 0.65f + 0.5f * std::sin(0.021f * float(_wind_t));
    glm::vec3 sun = glm::normalize(glm::vec3(0.4f, 0.8f, 0.3f));
    if (_env.sun)
        if (auto s = _env.sun()) sun = *s;
    for (GrassLayer& l : _layers) {
        auto& u = l.material->uniforms;
        u["wind"] = {float(_wind_t), float(_wind_k), std::cos(ang), std::sin(ang)};
        u["sun"] = {sun.x, sun.y, sun.z, 0.0f};
        // All slots are rewritten each frame, so no uniform keeps a pusher that _push has dropped.
        for (int k = 0; k < TrampleMap::SLOTS; ++k) {
            const Pusher& p = _push[size_t(k)];
            u["pusher" + std::to_string(k)] = {p.x, p.z, p.radius, p.strength};
        }
    }

    if (_leaves) {
        LeafFrame f;
        f.wind_t = _wind_t;
        f.wind_k = _wind_k;
        f.camera = *camera;
        f.state = _env.game.state;
        if (_env.player)
            if (auto p = _env.player())
                f.player = LeafWalker{p->pos, p->hspeed, p->yaw, p->driving, p->dead};
        _leaves->update(dt, f);
    }
}

bool Vegetation::_on_ground(const glm::vec3& p) const {
    // The height test leaves out anyone more than 0.45 above or below the ground, such as someone
    // high in a jump.
    return inside(p.x, p.z) && std::abs(p.y - ground_y(p.x, p.z)) <= 0.45f;
}

void Vegetation::_gather_pushers(double dt, const glm::vec3& camera) {
    std::vector<Pusher> cand;
    const float fdt = float(dt);
    std::optional<LawnWalker> player = _env.player ? _env.player() : std::nullopt;
    if (player && !player->driving && !player->cinematic_hide &&
        _env.game.state != GameState::menu) {
        // A feet_vis of exactly zero counts as not set, and pos stands in for it.
        const glm::vec3 p = player->feet_vis == glm::vec3(0.0f) ? player->pos : player->feet_vis;
        if (_on_ground(p)) {
            const float sp = player->hspeed;
            const bool run = player->running || sp > 4.0f;
            // A speed of 5 counts as running even with the flag off or while crouching, and gives
            // radius 0.55 and strength 1.
            cand.push_back({p.x, p.z,
                            run                 ? 0.55f
                            : player->crouching ? 0.3f
                                                : 0.4f,
                            sp < 0.2f ? 0.55f
                            : run     ? 1.0f
                                      : 0.75f,
                            0});
            _step_acc += fdt * sp;
            // The sum is distance walked, so prints are spaced by path and not by time: at speed 2
            // and 60 frames a second one falls about every 11 frames.
            if (_step_acc > 0.35f || !_player_was_on) {
                _step_acc = 0.0f;
                const float mx = sp > 0.3f ? -std::sin(player->yaw) : 0.0f;
                const float mz = sp > 0.3f ? -std::cos(player->yaw) : 0.0f;
                if (run)
                    _trample.stamp(p.x, p.z, 0.5f, 0.95f, mx, mz);
                else
                    _trample.stamp(p.x, p.z, 0.36f, 0.7f, mx, mz);
            }
            _player_was_on = true;
        }
    }
    if (_env.people) {
        for (const LawnPerson& v : _env.people()) {
            if (!v.shown || v.pos.y < -10.0f || !_on_ground(v.pos)) continue;
            PersonMark& mark = _marks[v.key];
            // 0.3 * fdt turns a speed threshold of 0.3 into a distance for this frame; a first
            // sighting has no last position and counts as still.
            const bool moving =
                mark.has_last &&
                glm::length(glm::vec2(v.pos.x - mark.last.x, v.pos.z - mark.last.z)) > 0.3f * fdt;
            mark.last = v.pos;
            mark.has_last = true;
            const bool lying = v.lying && !v.dog;
            const float r = lying ? 0.9f : v.dog ? 0.28f : 0.38f;
            const float k = lying ? 1.0f : v.dog ? 0.6f : 0.7f;
            cand.push_back({v.pos.x, v.pos.z, r, k, 1});
            mark.acc += dt;
            // The timer also runs while a person stands, so one who sets off after a pause marks
            // the grass at once; someone lying marks it about every half second without moving.
            if (mark.acc > (lying ? 0.5 : 0.3) && (moving || lying)) {
                mark.acc = 0.0;
                _trample.stamp(v.pos.x, v.pos.z, 0.9f * r, 0.85f * k);
            }
        }
    }
    _push = TrampleMap::choose(std::move(cand), glm::vec2(camera.x, camera.z));
}

}  // namespace game
