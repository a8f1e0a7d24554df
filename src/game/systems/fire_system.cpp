/*
 * Runs fire over a grid of floor points in the flat's rooms, each with its own flame strength and
 * fuel. `build` makes the grid, links points that can reach each other and creates the soot, haze
 * and light. Each update burns the nodes, spreads fire along the links, lights nearby props and
 * the carpet, then shows the result as light, sound and smoke and drives the smoke detector. A
 * network client skips burning down and spreading, sends its ignitions and spray as requests, and
 * still draws whatever its nodes hold.
 */
#include "game/systems/fire_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_builder.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/tex.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/props/prop.h"
#include "game/systems/smoke_source.h"
#include "game/systems/water_system.h"
#include "game/world/lamp_pool.h"

namespace game {

namespace {

bool grid_room(std::string_view r) {
    return r == "hall" || r == "kitchen" || r == "wardrobe" || r == "bathroom" || r == "entrance";
}

float hdist(float ax, float az, float bx, float bz) {
    return std::hypot(ax - bx, az - bz);
}

}  // namespace

FireSystem::FireSystem(SimEnv env) : engine::Node("Fire"), _env(env) {
    set_fixed_processing(false);
}

FireSystem::~FireSystem() {
    if (_loop) _loop->stop(0.1);
    // Without a renderer, build made none of these objects.
    if (!_env.render) return;
    _env.render->remove_multimesh(_decals);
    _env.render->remove_mesh(_haze);
    _env.render->remove_light(_light);
}

// The world's static colliders must be in place before this runs, because the links are found by
// casting rays and are not worked out again.
void FireSystem::build() {
    if (_built) return;
    _built = true;
    // Columns from x 2.4 and rows from z -29.4, 0.7 m apart, over the flat's rooms.
    for (int i = 0; 2.4 + STEP * i < 14.7; ++i)
        for (int j = 0; - 29.4 + STEP * j < -18.3; ++j) {
            float x = float(2.4 + double(STEP) * i), z = float(-29.4 + double(STEP) * j);
            auto room = L::room_at(x, RAY_Y, z);
            if (!room || !grid_room(*room)) continue;
            auto n = std::make_unique<FireNode>();
            n->x = x;
            n->z = z;
            n->room = std::string(*room);
            // Fuel burns at 0.012 per second at full fire, so a kitchen node lasts about 83 s and
            // any other 62.5 s.
            n->fuel = n->room == "kitchen" ? 1.0 : 0.75;
            n->pos = {x, FLOOR_Y + 0.05f, z};
            // A node's index is its place in _nodes, and the links store such indices, so the list
            // must not be reordered or shortened.
            n->index = int(_nodes.size());
            _nodes.push_back(std::move(n));
        }
    // Links only where a ray between the two points at knee height meets no static geometry:
    // walls keep the fire to its room except through the doorways.
    for (size_t a = 0; a < _nodes.size(); ++a)
        for (size_t b = a + 1; b < _nodes.size(); ++b) {
            FireNode& na = *_nodes[a];
            FireNode& nb = *_nodes[b];
            float d = hdist(na.x, na.z, nb.x, nb.z);
            // The small margin keeps neighbours that lie exactly at REACH from being lost to float
            // rounding.
            if (d > REACH + 1e-4f) continue;
            glm::vec3 from(na.x, RAY_Y, na.z), to(nb.x, RAY_Y, nb.z);
            if (_blocked(from, to)) continue;
            na.n.push_back(int(b));
            nb.n.push_back(int(a));
        }

    if (!_env.render) return;
    auto soot = std::make_shared<engine::render::MaterialDesc>();
    soot->name = "soot";
    if (_env.tex) soot->albedo_texture = Tex::soot(*_env.tex);
    soot->albedo = {1, 1, 1, 1};
    soot->roughness = 1.0f;
    // Soot only darkens what lies under it: unshaded, so the clear parts of the square never
    // catch a reflection and show its outline on the floor.
    soot->unshaded = true;
    soot->transparency = engine::render::Transparency::alpha_blend;
    soot->depth_write = false;
    soot->cast_shadow = false;
    soot->render_priority = 1;  // after the floor
    engine::render::MultiMeshDesc mm;
    mm.mesh = engine::render::make_mesh(engine::render::make_plane({1.1f, 1.1f}), soot, "soot");
    mm.material = soot;
    mm.cast_shadow = false;
    // One instance per node is enough, since _soot marks a node only once.
    _decals = _env.render->add_multimesh(mm, int(_nodes.size()));
    _env.render->set_visible_instance_count(_decals, 0);

    _haze_mat = std::make_shared<engine::render::MaterialDesc>();
    _haze_mat->name = "smoke_haze";
    glm::vec4 c = engine::render::color_from_hex("#1e1c1a");
    // Clear at first; _show sets the alpha from the smoke level.
    _haze_mat->albedo = {c.r, c.g, c.b, 0.0f};
    _haze_mat->unshaded = true;
    _haze_mat->transparency = engine::render::Transparency::alpha_blend;
    _haze_mat->cull = engine::render::CullMode::none;
    _haze_mat->depth_write = false;
    _haze_mat->cast_shadow = false;
    glm::mat4 haze = glm::translate(glm::mat4(1.0f), {8.5f, FLOOR_Y + 2.62f, -24.0f});
    haze = glm::rotate(haze, engine::pi<float>, glm::vec3(1, 0, 0));  // facing down
    _haze = _env.render->add_mesh(
        {.mesh = engine::render::make_mesh(engine::render::make_plane({12.8f, 11.8f})),
         .material = _haze_mat,
         .transform = haze,
         .visible = false,
         .cast_shadow = false});

    engine::render::LightDesc light;
    light.type = engine::render::LightType::point;
    light.color = glm::vec3(engine::render::color_from_hex("#ff8a3a"));
    light.range = 9.0f;
    // Starts dark and hidden. _show moves it to the middle of the fire and sets its energy.
    light.energy = 0.0f;
    // The glow falls off like the lamps' light, and its energy is scaled like theirs.
    light.attenuation = LampPool::LIGHT_ATTENUATION;
    light.shadows = false;
    light.visible = false;
    // The light comes from the whole burning patch, not a point: a table top right under
    // the flames is lit warm rather than burnt white.
    light.source_radius = 0.6f;
    _light = _env.render->add_light(light);
}

bool FireSystem::_blocked(const glm::vec3& from, const glm::vec3& to) const {
    const float d = glm::length(to - from);
    // Also avoids dividing by zero below.
    if (d <= 0.0f) return false;
    // Only static geometry blocks the fire: door leaves and sash windows are kinematic bodies
    // on the world layer, and the ray passes through them (a closed door is no wall).
    std::vector<uint64_t> skip;
    // Each moving body hit is added to the skip list and the ray is cast again from the start. If
    // eight casts all meet moving bodies, the way counts as blocked.
    for (int k = 0; k < 8; ++k) {
        auto hit = _env.game.raycast(from, (to - from) / d, d, Phys::Q_WORLD, skip);
        if (!hit) return false;
        // Without the physics world a body's motion cannot be asked, so any hit blocks.
        if (!_env.physics) return true;
        auto id = engine::physics::BodyId(uint32_t(hit->rid));
        if (_env.physics->motion(id) == engine::physics::Motion::fixed) return true;
        skip.push_back(hit->rid);
    }
    return true;
}

FireNode* FireSystem::nearest(const glm::vec3& p) {
    if (!engine::is_finite(p) || std::abs(p.y - FLOOR_Y) >= 2.5f) return nullptr;
    FireNode* best = nullptr;
    // This limit is compared with squared distances, so a node is found within about 1.1 m of the
    // point, not 1.2. The height test above keeps points on other levels from matching.
    float best_d = 1.2f;
    for (auto& n : _nodes) {
        float dx = n->x - p.x, dz = n->z - p.z;
        float d = dx * dx + dz * dz;
        if (d < best_d) {
            best_d = d;
            best = n.get();
        }
    }
    return best;
}

bool FireSystem::_simulates() const {
    // True for the host and also when there is no network at all.
    return !(_env.net && _env.net->client());
}

double FireSystem::_wet(const std::string& room) const {
    const auto* water = _env.game.get<WaterSystem>(Slot::water);
    // With no water system every room counts as dry.
    return water ? water->room_wet(room) : 0.0;
}

void FireSystem::_emit(const char* name, FireNode& node) {
    _env.game.emit_event(name, Var::ref(&node));
}

FX* FireSystem::_fx() const {
    return _env.game.get<FX>(Slot::fx);
}

// Lights the node nearest to the point. It fails when no node is near, the node is burnt out or
// its room is too wet. On a client the request goes out before those tests, so it may have been
// sent even when this returns false.
bool FireSystem::ignite(const glm::vec3& p, double strength) {
    if (!engine::is_finite(p) || !std::isfinite(strength)) return false;
    strength = std::min(strength, 1.0);
    // A strength of nothing lights nothing (and must not announce a node that never burns).
    if (strength <= 0.0) return false;
    // While from_net() holds, nothing is sent, so an ignition that is being applied from the
    // network is not echoed back.
    if (_env.net && _env.net->client() && !_env.net->from_net()) _env.net->fire_ignite(p, strength);
    FireNode* n = nearest(p);
    if (!n || n->burnt || _wet(n->room) > 0.3) return false;
    // Announced only when the node was not burning; feeding a live fire stays silent.
    if (n->fire <= 0.0) _emit("fire:node", *n);
    // A weak spark never lowers a stronger fire.
    n->fire = std::max(n->fire, strength);
    return true;
}

void FireSystem::heat_at(const glm::vec3& p, double dt) {
    if (!engine::is_finite(p) || !std::isfinite(dt) || dt <= 0.0) return;
    dt = std::min(dt, 0.25);
    if (!_simulates()) {
        // A client rolls the dice here but only asks for the ignition; its own node is left alone.
        if (_env.rng.chance(0.6 * dt) && _env.net) _env.net->fire_ignite(p, 0.25);
        return;
    }
    FireNode* n = nearest(p);
    // A node already at 0.3 or more gains nothing from a strength of 0.25, so it is skipped.
    if (n && !n->burnt && n->fire < 0.3 && _env.rng.chance(0.6 * dt)) ignite(p, 0.25);
}

// Sprays a cone given by its half angle's cosine, so a smaller cosine means a wider cone. Nodes
// lose strength with power and time, while props and the carpet go out at the first touch. Returns
// how many nodes and props were reached.
int FireSystem::extinguish_cone(const glm::vec3& origin, const glm::vec3& dir_in, double range,
                                double cos_angle, double power, double dt) {
    if (!engine::is_finite(origin) || !engine::is_finite(dir_in) || glm::length(dir_in) < 1e-6f)
        return 0;
    if (!std::isfinite(range) || !std::isfinite(cos_angle) || !std::isfinite(power) ||
        !std::isfinite(dt))
        return 0;
    range = std::clamp(range, 0.0, 20.0);
    cos_angle = std::clamp(cos_angle, -1.0, 1.0);
    power = std::clamp(power, 0.0, 100.0);
    dt = std::clamp(dt, 0.0, 0.25);
    const glm::vec3 dir = glm::normalize(dir_in);
    // Sent after clamping, so the network gets the same values as are used here.
    if (_env.net && _env.net->client())
        _env.net->fire_ext(origin, dir, range, cos_angle, power, dt);
    FX* fx = _fx();
    int hits = 0;
    for (auto& np : _nodes) {
        FireNode& n = *np;
        if (n.fire <= 0.0) continue;
        glm::vec3 v(n.x - origin.x, 6.3f - origin.y, n.z - origin.z);
        float len = glm::length(v);
        if (len > range) continue;
        // The spray is wider at close range.
        double need = len < 1.2f ? cos_angle - 0.25 : cos_angle;
        if (len > 1e-6f && glm::dot(v / len, dir) < need) continue;
        // A burning node regrows by 0.1 per second in _burn_nodes, so a steady spray wins only
        // when its power is above that.
        n.fire -= power * dt;
        ++hits;
        if (fx && _env.rng.chance(4.0 * dt)) fx->smoke({n.x, 6.4f, n.z}, 1.0f, false);
        if (n.fire <= 0.02) {
            n.fire = 0.0;
            _emit("fire:out", n);
        }
    }
    for (const PropRef& ref : _env.game.live_props()) {
        Prop* p = ref.as<Prop>();
        if (!p || p->burning <= 0.0) continue;
        glm::vec3 v = p->pos() - origin;
        float len = glm::length(v);
        // Props get a cone wider by 0.2 in cosine than the nodes do, at any distance.
        if (len > range || (len > 1e-6f && glm::dot(v / len, dir) <= cos_angle - 0.2)) continue;
        p->extinguish();
        ++hits;
    }
    auto it = _env.game.world.find("carpet");
    if (it != _env.game.world.end())
        if (auto* carpet = dynamic_cast<FloorBurnable*>(it->second.as_object());
            carpet && carpet->is_burning()) {
            glm::vec3 v = carpet->center() - origin;
            float len = glm::length(v);
            if (len <= range && (len <= 1e-6f || glm::dot(v / len, dir) > cos_angle - 0.3))
                carpet->extinguish();
        }
    return hits;
}

void FireSystem::_soot(FireNode& node) {
    if (node.soot) return;
    node.soot = true;
    // The count of sooted nodes doubles as the next free instance, so the instances fill without
    // gaps and k + 1 is the number to show. It rises without a renderer too, because dump_state
    // reports it.
    int k = _burnt_count++;
    if (!_env.render || !_decals.valid() || k >= int(_nodes.size())) return;
    glm::vec3 at(node.x + float(_env.rng.range(-0.1, 0.1)), FLOOR_Y + 0.004f,
                 node.z + float(_env.rng.range(-0.1, 0.1)));
    float s = float(_env.rng.range(0.8, 1.2));
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, float(_env.rng.range(0.0, 6.28)), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(s, 1.0f, s));
    _env.render->set_instance_transform(_decals, k, m);
    _env.render->set_visible_instance_count(_decals, k + 1);
}

void FireSystem::set_smoke(double s) {
    // A non-finite value would pass through clamp and then stay in every later sum, so it becomes
    // 0.
    _smoke = std::isfinite(s) ? std::clamp(s, 0.0, SMOKE_MAX) : 0.0;
}

int FireSystem::burning_count() const {
    int n = 0;
    for (auto& node : _nodes) n += node->fire > 0.0;
    return n;
}

// The order carries data: _burn_nodes fills the sum and the weighted centre, _light_props needs
// the sum, _show needs _total and the centre, and the detector reads the smoke level _show has
// just updated.
void FireSystem::update(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    const bool sim = _simulates();
    double sum = 0.0;
    glm::vec2 centre(0.0f);
    _burn_nodes(dt, sim, sum, centre);
    _spread(dt, sim);
    _light_props(dt, sim, sum);
    _total = sum;
    _show(dt, centre);
    _drive_detector();
}

// Ages each burning node and adds it to the totals. Growth, fuel and soot advance only where the
// fire is simulated; flames, smoke and harm to the player happen on clients as well.
void FireSystem::_burn_nodes(double dt, bool sim, double& sum, glm::vec2& centre) {
    FX* fx = _fx();
    const double k = fx ? fx->k() : 1.0;
    Player* player = _env.game.get<Player>(Slot::player);
    for (auto& np : _nodes) {
        FireNode& n = *np;
        if (n.fire <= 0.0) continue;
        if (sim) {
            // Together with the growth on the next line a wet room costs 0.7 per second, so a full
            // fire dies in about 1.4 s.
            if (_wet(n.room) > 0.35) n.fire -= 0.8 * dt;
            // From the 0.2 of a freshly spread fire to full strength takes 8 s.
            n.fire = std::min(1.0, n.fire + 0.1 * dt);
            n.fuel -= 0.012 * n.fire * dt;
            n.burn_t += dt;
            if (n.burn_t > 6.0 && !n.soot) _soot(n);
            if (n.fuel <= 0.0) {
                // Burnt is final: ignite and _spread both refuse such a node. Its flame now sinks
                // by 0.3 less the 0.1 of growth per second, so a full one lingers for nearly 5 s.
                n.burnt = true;
                n.fire -= 0.3 * dt;
            }
        }
        // Embers this small count as out and are left off the sum.
        if (n.fire <= 0.02) {
            n.fire = 0.0;
            continue;
        }
        sum += n.fire;
        // Weighted by strength and divided by the sum in _show: a fire of 1.0 at x 3 and one of
        // 0.5 at x 6 centre on x 4.
        centre += glm::vec2(n.x, n.z) * float(n.fire);
        if (fx) {
            // About 16 flames per second from a node at full fire when k is 1.
            if (_env.rng.chance(16.0 * n.fire * dt * k))
                fx->flame(n.pos, float(0.7 + 0.6 * n.fire));
            if (_env.rng.chance(2.5 * n.fire * dt)) fx->smoke({n.x, 6.8f, n.z}, 1.0f, true);
        }
        // Tested per node, so a player standing between several fires gets a hurt call from each,
        // at 32 per second apiece.
        if (player && n.fire > 0.25 && std::abs(player->pos.y - FLOOR_Y) < 1.5f &&
            hdist(player->pos.x, player->pos.z, n.x, n.z) < 0.75f)
            player->hurt(float(32.0 * dt), "notify.hot", true);
    }
}

// Roughly once a second each strong node rolls once for every linked neighbour. A client keeps the
// timer at zero, so a peer that takes over the simulation starts with a full interval.
void FireSystem::_spread(double dt, bool sim) {
    if (!sim) {
        _spread_t = 0.0;
        return;
    }
    _spread_t += dt;
    if (_spread_t <= 1.0) return;
    _spread_t = 0.0;
    // Sources are taken before the pass, so a node lit now waits for the next one.
    std::vector<FireNode*> sources;
    for (auto& n : _nodes)
        if (n->fire >= 0.35) sources.push_back(n.get());
    for (FireNode* s : sources)
        for (int j : s->n) {
            FireNode& t = *_nodes[size_t(j)];
            // A node lit by an earlier source in this pass is skipped here, so it is announced
            // once.
            if (t.fire > 0.0 || t.burnt || _wet(t.room) > 0.3) continue;
            // Scaled by the source: 0.14 per pass at full fire, about 0.05 at the threshold of
            // 0.35.
            if (!_env.rng.chance(0.14 * s->fire)) continue;
            // At 0.1 per second it needs about 1.5 s to reach 0.35 and pass the fire on.
            t.fire = 0.2;
            _emit("fire:node", t);
        }
}

void FireSystem::_light_props(double dt, bool sim, double sum) {
    _props_t += dt;
    // The timer is not reset while nothing burns, so a new fire gets its first pass at once and
    // later ones every half second or so.
    if (_props_t <= 0.5 || sum <= 0.0 || !sim) return;
    _props_t = 0.0;
    FloorBurnable* carpet = nullptr;
    if (auto it = _env.game.world.find("carpet"); it != _env.game.world.end())
        carpet = dynamic_cast<FloorBurnable*>(it->second.as_object());
    // Gathered once for all nodes rather than searched again for each.
    std::vector<Prop*> fuel;
    for (const PropRef& ref : _env.game.live_props())
        if (Prop* p = ref.as<Prop>(); p && p->def().flammable && !p->charred && p->burning <= 0.0)
            fuel.push_back(p);
    for (auto& np : _nodes) {
        FireNode& n = *np;
        if (n.fire < 0.3) continue;
        for (Prop* p : fuel) {
            // Checked again because an earlier node in this pass may have lit or removed the prop.
            if (p->burning > 0.0 || p->removed) continue;
            glm::vec3 pp = p->pos();
            if (std::abs(pp.y - FLOOR_Y) > 1.3f || hdist(pp.x, pp.z, n.x, n.z) > 0.8f) continue;
            // Rolled per node, so a prop near two fires catches with a chance of 1 - 0.7 * 0.7 =
            // 0.51 per pass.
            if (_env.rng.chance(0.3)) p->ignite();
        }
        if (carpet && !carpet->is_charred() && !carpet->is_burning()) {
            glm::vec3 c = carpet->center();
            if (hdist(c.x, c.z, n.x, n.z) <= 1.2f && _env.rng.chance(0.3)) carpet->ignite();
        }
    }
}

void FireSystem::_show(double dt, const glm::vec2& centre) {
    const bool lit = _total > 0.01;
    if (lit) {
        // The glow reaches its full 3.8 at a total of 5. The random factor makes it flicker, and
        // the damping below softens the jumps.
        double target = std::min(1.0, _total / 5.0) * 3.8 * _env.rng.range(0.8, 1.2);
        _light_energy = U::damp(_light_energy, target, 12.0, dt);
    } else {
        _light_energy = U::damp(_light_energy, 0.0, 6.0, dt);
    }
    // Guarded by `lit`, so the division never meets a total of zero.
    glm::vec3 at =
        lit ? glm::vec3(centre.x / float(_total), 6.9f, centre.y / float(_total)) : glm::vec3(0.0f);
    if (_env.render && _light.valid()) {
        engine::render::LightDesc d = *_env.render->light(_light);
        // With no fire left the light fades out where it last stood instead of jumping to the
        // origin.
        if (lit) d.transform = glm::translate(glm::mat4(1.0f), at);
        d.energy = float(_light_energy * LampPool::LIGHT_K);
        d.visible = _light_energy > 0.01;
        _env.render->update_light(_light, d);
    }
    if (lit && _env.audio) {
        // Reaches its cap of 0.8 at a total of about 8.
        double vol = std::min(0.8, 0.15 + 0.08 * _total);
        // A loop that has ended by itself is started again as long as the fire burns.
        if (!_loop || _loop->ended()) {
            SoundOptions o;
            o.pos = at;
            o.vol = vol;
            _loop = _env.audio->loop("fire", o);
        } else {
            _loop->set_pos(at);
            _loop->set_volume(vol);
        }
    } else if (_loop) {
        _loop->stop(0.5);
        _loop.reset();
    }
    // Smoke builds up only while the total is above 0.67 (0.004 / 0.006). With no fire it clears
    // by 0.004 per second, so 0.15 takes about 37 s.
    _smoke = std::clamp(_smoke + (0.006 * _total - 0.004) * dt, 0.0, SMOKE_MAX);
    if (_env.render && _haze.valid()) {
        _haze_mat->albedo.a = float(_smoke);
        _env.render->set_mesh_visible(_haze, _smoke > 0.001);
    }
}

void FireSystem::_drive_detector() {
    auto& world = _env.game.world;
    auto find = [&](const char* key) -> engine::Object* {
        auto it = world.find(key);
        return it == world.end() ? nullptr : it->second.as_object();
    };
    // Looked up at every update, so a detector or toaster may come and go; without a detector
    // nothing happens.
    auto* detector = dynamic_cast<SmokeAlarm*>(find("smokeDetector"));
    if (!detector) return;
    auto* toaster = dynamic_cast<SmokeSource*>(find("toaster"));
    // Lingering smoke keeps the alarm on after the flames are out, until it has thinned to 0.15.
    detector->set_on(_total > 0.05 || (toaster && toaster->is_smoking()) || _smoke > 0.15);
}

engine::json FireSystem::dump_state() const {
    engine::json burning = engine::json::array();
    for (auto& n : _nodes)
        if (n->fire > 0.0)
            burning.push_back({{"i", n->index}, {"room", n->room}, {"fire", n->fire}});
    return {{"nodes", _nodes.size()},
            {"burning", burning},
            {"total", _total},
            {"smoke", _smoke},
            {"soot", _burnt_count}};
}

void FireSystem::add_dump_section(engine::StateDump& dump) {
    // The section calls dump_state when it is run, so it reports the fire as it stands at that
    // moment.
    dump.add_section(
        "fire", [this] { return dump_state(); }, this);
}

}  // namespace game
