// The player's camera: interpolation between fixed steps, eye height, head bob and footsteps,
// dips, shake, roll, field of view; the footstep surface and the breathing loop.
#include "game/player/player_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "game/audio/sound_handle.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/u.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/player/viewmodel.h"

namespace game {

glm::vec3 PlayerCamera::forward() const {
    return glm::normalize(global_rotation() * glm::vec3(0.0f, 0.0f, -1.0f));
}

void Player::_make_camera() {
    auto cam = std::make_unique<PlayerCamera>();
    cam->fov_deg = float(_setting("fov", 75.0));
    cam->near_m = 0.03f;
    cam->far_m = 1500.0f;
    Viewmodel* vm = cam->make_child<Viewmodel>();
    _vm = engine::WeakRef<Viewmodel>(vm);
    _cam = engine::WeakRef<PlayerCamera>(cam.get());
    _pending_cam = std::move(cam);
    // The camera joins the player's parent once the current set-up has finished.
    call_deferred([this]() {
        if (!_pending_cam) return;
        if (engine::Node* parent = this->parent()) parent->add_child(std::move(_pending_cam));
    });
}

void Player::_update_camera(double dt, double alpha) {
    PlayerCamera* cam = _cam.get();
    if (!cam || !cam->is_inside_tree()) return;
    const float fdt = float(dt);
    // A moving lift carries the view with the cabin's current pose, as it carries its own
    // walls and buttons (posed at each fixed step, never in between), smoothing nothing. The
    // feet stood on the cabin's floor as it was before this step, its rise behind them. A
    // smoothed, late view sank below the buttons: the crosshair picked one two rows low.
    const LiftCabin* cab = _env.game.get<LiftCabin>(Slot::elevator);
    const bool riding = cab && cab->delta() != 0.0f && cab->contains(pos);
    if (riding)
        feet_vis = pos + glm::vec3(0.0f, cab->delta(), 0.0f);
    else
        feet_vis = prev_pos + (pos - prev_pos) * float(std::clamp(alpha, 0.0, 1.0));
    float eye_to = dead ? 0.35f : crouching ? EYE_CROUCH : EYE;
    eye = float(U::damp(eye, eye_to, 10.0, dt));

    if (grounded && hspeed > 0.5f) {
        int before = int(std::floor(bob_phase / engine::pi<float>));
        bob_phase += fdt * hspeed * 2.1f;
        if (int(std::floor(bob_phase / engine::pi<float>)) != before) {
            ++_step_idx;
            _sfx("step", {{"surface", surface()}, {"vol", running ? 0.55 : 0.35}});
        }
    }
    float bob_w = _setting_flag("headBob", true) ? std::min(1.0f, hspeed / 3.0f) : 0.0f;
    float bob = std::sin(2.0f * bob_phase) * 0.035f * bob_w;
    kick = float(U::damp(kick, 0.0, 8.0, dt));
    shake_a = float(U::damp(shake_a, 0.0, 5.0, dt));

    float dip = std::sin(std::min(1.0f, 2.0f * climb_t) * engine::pi<float>) * 0.25f;
    glm::vec3 f = forward();
    // Stairs: the feet rise a whole step in one fixed step; the view follows smoothly on the
    // ground (within a step or two of the feet) and exactly in the air, so falls stay true.
    float feet_y = feet_vis.y;
    if (grounded && !riding && _view_feet_y && std::abs(*_view_feet_y - feet_y) < 0.45f)
        feet_y = float(U::damp(*_view_feet_y, feet_y, 16.0, dt));
    _view_feet_y = feet_y;
    glm::vec3 p(feet_vis.x + f.x * 0.1f, feet_y + eye + bob - kick - dip, feet_vis.z + f.z * 0.1f);
    for (int i = 0; i < 3; ++i) p[i] += (float(_env.rng.uniform()) - 0.5f) * shake_a * 0.2f;

    double t = _now();
    float roll =
        dead ? std::min(1.2f, 1.5f * float(dead_t))
             : float(std::sin(0.9 * t)) * drunk * 0.08f + std::cos(bob_phase) * 0.004f * bob_w;
    float pt = dead ? -0.3f : pitch + 0.3f * kick;
    glm::quat q = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pt, glm::vec3(1, 0, 0)) *
                  glm::angleAxis(roll, glm::vec3(0, 0, 1));
    cam->set_global_position(p);
    if (engine::Node3D* par = cam->parent_3d())
        cam->set_rotation(glm::inverse(par->global_rotation()) * q);
    else
        cam->set_rotation(q);

    float fov_to = float(_setting("fov", 75.0)) + (running ? 5.0f : 0.0f) + 4.0f * drunk;
    if (std::abs(cam->fov_deg - fov_to) > 0.05f)
        cam->fov_deg = float(U::damp(cam->fov_deg, fov_to, 6.0, dt));

    bool inside = L::in_building_a(feet_vis.x, feet_vis.y + 1.0f, feet_vis.z);
    interior = float(U::damp(interior, inside ? 1.0 : 0.0, 2.5, dt));
}

std::string Player::surface() const {
    const float x = pos.x, y = pos.y, z = pos.z;
    if (const LiftCabin* cab = _env.game.get<LiftCabin>(Slot::elevator))
        if (cab->contains(pos)) return "metal";
    if (auto room = L::room_at(x, y + 0.3f, z)) {
        auto it = _env.game.world.find("carpet");
        if (it != _env.game.world.end())
            if (auto* carpet = dynamic_cast<HasCenter*>(it->second.as_object())) {
                glm::vec3 c = carpet->center();
                if (glm::length(glm::vec2(c.x - x, c.z - z)) <= 1.0f) return "carpet";
            }
        static constexpr std::pair<std::string_view, const char*> SURFACE[] = {
            {"kitchen", "tile"},  {"bathroom", "tile"}, {"hall", "wood"},
            {"wardrobe", "wood"}, {"entrance", "wood"}, {"balcony", "concrete"}};
        for (const auto& [k, v] : SURFACE)
            if (k == *room) return v;
        return "concrete";
    }
    if (L::in_building_a(x, y + 0.5f, z)) return "concrete";
    if (y > 0.6f && std::abs(x - L::TRUCK.x) < 1.2f && z > L::TRUCK.rear_z &&
        z < L::TRUCK.rear_z + 4.3f)
        return "wood";
    if ((z > -17.4f && z < -9.5f) || (x > 18.0f && x < 31.0f && z < 21.0f)) return "asphalt";
    if (z <= -17.4f || (std::abs(x) < 1.2f && z < 20.5f)) return "concrete";
    if (const GroundQuery* lawn = _env.game.get<GroundQuery>(Slot::lawn))
        if (lawn->is_mud(x, z)) return "mud";
    return "grass";
}

void Player::_breath() {
    bool wanted = _playing() && !dead && fatigue > 55.0f;
    if (!wanted) {
        if (breath_loop) breath_loop->stop();
        breath_loop.reset();
        return;
    }
    if (!breath_loop && _env.loop) breath_loop = _env.loop("breath", engine::json::object());
    if (!breath_loop) return;
    double k = (fatigue - 55.0) / 45.0;
    double t = _now();
    breath_loop->set_volume((0.5 + 0.5 * std::sin(t * (3.0 + 3.0 * k))) * 0.12 * k);
}

}  // namespace game
