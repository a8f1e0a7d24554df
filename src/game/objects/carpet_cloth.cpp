/*
 * Lays a carpet as a falling cloth, lets it burn and rolls it back into a prop. The constructor
 * registers the fixture and builds its parts; each update then advances the fire, moves the points
 * and copies them to the mesh until the cloth has settled. Rolling up, replacement and destruction
 * all go through dispose, which takes the carpet out of the world but does not free it.
 * CarpetKeeper owns the object and frees it in a later update, so a carpet can dispose itself
 * inside its own call.
 */
#include "game/objects/carpet_cloth.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/props/item_looks.h"
#include "game/props/prop.h"
#include "game/props/prop_env.h"

namespace game {

namespace phys = engine::physics;
using engine::json;

CarpetCloth::CarpetCloth(PropEnv& env, const glm::vec3& center, float yaw_rad, bool is_charred)
    : yaw(yaw_rad), charred(is_charred), _penv(env), _center(center) {
    Game& g = env.game;
    id = FIXTURE_ID;
    _env.game = &g;
    _env.i18n = g.i18n();
    _env.audio = env.sound;
    _env.props = &env;
    _env.rng = &env.rng;
    // One carpet at a time: the one the world names goes first.
    if (auto it = g.world.find(WORLD_KEY); it != g.world.end())
        if (auto* old = it->second.as<CarpetCloth>(); old && old != this) old->dispose();
    // The old carpet has to be disposed before this: its dispose erases the world key and the
    // fixture entry, which are now filled again with the new one.
    g.world[WORLD_KEY] = Var::ref(this);
    g.add_fixture(*this);

    // The order matters: _build_mesh copies the uvs and indices made by the two calls before it,
    // and _write needs the surface it adds.
    _build_points();
    _build_links();
    _build_mesh();
    _build_area();
    _write();
}

CarpetCloth::~CarpetCloth() {
    dispose();
}

void CarpetCloth::_build_points() {
    const float c = std::cos(yaw), s = std::sin(yaw);
    _p.resize(POINTS);
    _uv.resize(POINTS);
    for (int iz = 0; iz < NZ; ++iz)
        for (int ix = 0; ix < NX; ++ix) {
            float lx = -WIDTH * 0.5f + WIDTH * float(ix) / float(NX - 1);
            float lz = -DEPTH * 0.5f + DEPTH * float(iz) / float(NZ - 1);
            // Heights run from 0.27 to 0.46 m above the centre: 0.35, a wave of up to 0.08 either
            // way along the width, and up to 0.03 of noise. The points therefore land at different
            // times, not as one flat sheet.
            float lift = DROP + 0.08f * std::sin(3.0f * lx) + float(_penv.rng.range(0.0, 0.03));
            _p[size_t(iz * NX + ix)] = {_center.x + lx * c + lz * s, _center.y + lift,
                                        _center.z - lx * s + lz * c};
            _uv[size_t(iz * NX + ix)] = {float(ix) / float(NX - 1), float(iz) / float(NZ - 1)};
        }
    // Equal positions mean zero velocity: the cloth starts at rest.
    _prev = _p;
}

void CarpetCloth::_build_links() {
    // The spacing is 2 / 16 = 0.125 m by 1.4 / 11 = 0.127 m, and 0.178 m across a cell.
    const float dx = WIDTH / float(NX - 1), dz = DEPTH / float(NZ - 1);
    const float diag = std::sqrt(dx * dx + dz * dz);
    for (int iz = 0; iz < NZ; ++iz)
        for (int ix = 0; ix < NX; ++ix) {
            int a = iz * NX + ix;
            // The edge test keeps the last point of a row from being linked to the first of the
            // next, whose index is just one higher.
            if (ix < NX - 1) _links.push_back({a, a + 1, dx});
            if (iz < NZ - 1) _links.push_back({a, a + NX, dz});
            if (ix < NX - 1 && iz < NZ - 1) {
                // This link resists shearing. It crosses the edge from a + 1 to a + NX that the
                // cell's two triangles share.
                _links.push_back({a, a + NX + 1, diag});
                for (uint32_t v : {uint32_t(a), uint32_t(a + 1), uint32_t(a + NX), uint32_t(a + 1),
                                   uint32_t(a + NX + 1), uint32_t(a + NX)})
                    _tris.push_back(v);
            }
        }
}

void CarpetCloth::_build_mesh() {
    _mesh = std::make_shared<engine::render::MeshData>();
    _mesh->name = "carpet_cloth";
    _mesh->surfaces.emplace_back();
    engine::render::MeshSurface& s = _mesh->surfaces.back();
    s.uvs = _uv;
    s.indices = _tris;
    s.material_name = charred ? "charred" : ItemLooks::CARPET_MAT;
    s.material = charred ? Mats::get_mat(_penv.mats, "charred") : ItemLooks::carpet(_penv.mats);
    engine::Node* root = _penv.root();
    // Without a root _node stays empty but _mesh is valid, so the simulation and charring still
    // have a surface to write to.
    if (!root) {
        log_warn("carpet", "no world root: the carpet is not drawn");
        return;
    }
    auto node = std::make_unique<engine::assets::ModelNode>("CarpetCloth", _mesh);
    _node = engine::WeakRef<engine::assets::ModelNode>(root->add_child(std::move(node)));
}

void CarpetCloth::_build_area() {
    phys::AreaDesc d;
    // The box spans 0 to 0.08 m above the floor, where the cloth comes to lie; it does not follow
    // the fall.
    d.transform = {_center + glm::vec3(0.0f, 0.04f, 0.0f), glm::angleAxis(yaw, glm::vec3(0, 1, 0))};
    d.shapes.push_back(phys::ShapeDesc::box(glm::vec3(WIDTH * 0.5f, 0.04f, DEPTH * 0.5f)));
    d.layer = Phys::INTERACT;
    d.mask = 0;
    _area = _penv.physics.add_area(d);
    engine::Node* root = _penv.root();
    if (_area == phys::BodyId::none || !root) return;
    auto node = std::make_unique<engine::Node3D>("CarpetArea");
    node->set_meta(meta::OWNER_ID, std::string(FIXTURE_ID));
    engine::Node3D* raw = root->add_child(std::move(node));
    raw->set_position(d.transform.position);
    _area_node = engine::WeakRef<engine::Node3D>(raw);
    if (_penv.bodies) _penv.bodies->add_body(_area, *raw);
}

std::vector<PromptEntry> CarpetCloth::get_prompt() {
    if (_disposed) return {};
    return {P("E", t("prompt.rollCarpet"))};
}

bool CarpetCloth::interact(const std::string& kind) {
    if (kind != "use" || _disposed) return false;
    PropPlayer* pl = _penv.find_player();
    if (pl && pl->held()) return false;
    Net& net = _penv.net;
    Prop* prop = nullptr;
    {
        ExplicitSpawn spawn(net);
        prop = Prop::spawn(_penv, ITEM_ID, _center + glm::vec3(0.0f, 0.3f, 0.0f), {.yaw = yaw});
    }
    // Nothing has been changed or announced up to here, so a failed spawn leaves the carpet lying.
    if (!prop) return false;
    net.bcast_carpet_roll();
    if (charred) {
        // A burnt carpet stays burnt; it was counted when it burnt.
        prop->charred = true;
        auto mat = Mats::get_mat(_penv.mats, "charred");
        for (auto* m : prop->meshes())
            for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
    }
    // The keeper still holds this object after dispose, so the call can finish. Without a player
    // the prop is simply left where it spawned.
    dispose();
    if (pl) pl->try_pick_up(prop, true);
    return true;
}

void CarpetCloth::ignite() {
    if (charred || burning > 0.0 || _disposed) return;
    // Any value above zero means burning, so a small one starts the clock.
    burning = 0.01;
}

void CarpetCloth::extinguish() {
    // The time burnt so far is lost: a carpet put out at 11 s and lit again starts from 0.01.
    burning = 0.0;
}

void CarpetCloth::update(double step) {
    if (_disposed) return;
    // This comes before the _active test because a settled carpet can still burn.
    if (burning > 0.0) _burn(step);
    if (!_active) return;
    _simulate(step);
    _write();
    if (_sim_t > SETTLE_TIME) _active = false;
}

void CarpetCloth::_burn(double step) {
    burning += step;
    if (FX* fx = _penv.fx) {
        // Scaling the chance by step keeps the flame rate independent of the step length: at 1/60
        // s and a k() of 1 it is 0.42 per step, about 25 flames a second.
        if (_penv.rng.uniform() < step * 25.0 * fx->k())
            fx->flame({_center.x + float(_penv.rng.range(-0.8, 0.8)), _center.y + 0.05f,
                       _center.z + float(_penv.rng.range(-0.5, 0.5))},
                      0.9f);
    }
    if (_penv.fire) _penv.fire->heat_at(_center, step);
    if (burning > BURN_TIME) _char();
}

// A carpet burns out only once, since ignite refuses a charred one; the burned count relies on
// that.
void CarpetCloth::_char() {
    burning = 0.0;
    charred = true;
    auto mat = Mats::get_mat(_penv.mats, "charred");
    if (!_mesh->surfaces.empty()) {
        _mesh->surfaces[0].material = mat;
        _mesh->surfaces[0].material_name = "charred";
    }
    if (auto* n = _node.get()) n->set_surface_material(0, mat);
    _penv.game.stats.add("burned");
}

void CarpetCloth::_simulate(double step) {
    _sim_t += step;
    // Only the motion is capped, not _sim_t: a step of 0.1 s adds 0.1 to the clock but moves the
    // points by 1/60 s. A long step would otherwise throw the points far in one go.
    const float h = float(std::min(step, MAX_STEP));
    const float g = -9.8f * h * h;
    const float floor = floor_height();
    for (size_t i = 0; i < _p.size(); ++i) {
        glm::vec3 cur = _p[i];
        // The distance covered in the last step serves as the velocity. DAMPING applies per step,
        // whatever its length.
        glm::vec3 next = cur + (cur - _prev[i]) * DAMPING + glm::vec3(0.0f, g, 0.0f);
        _prev[i] = cur;
        if (next.y < floor) {
            next.y = floor;
            // Friction on the floor: the next step keeps only part of this horizontal motion.
            _prev[i].x = next.x - (next.x - cur.x) * SLIDE_KEEP;
            _prev[i].z = next.z - (next.z - cur.z) * SLIDE_KEEP;
        }
        _p[i] = next;
    }
    // Each end takes half the error: a link of 0.145 m with rest 0.125 pulls both ends in by 0.010
    // m, and a short one pushes them apart. The floor test is not repeated here, so a point may
    // sit slightly under the floor until the next step.
    for (int pass = 0; pass < PASSES; ++pass)
        for (const Link& l : _links) {
            glm::vec3 d = _p[size_t(l.b)] - _p[size_t(l.a)];
            float len = std::max(glm::length(d), 1e-6f);
            glm::vec3 f = d * ((len - l.rest) / len * 0.5f);
            _p[size_t(l.a)] += f;
            _p[size_t(l.b)] -= f;
        }
}

void CarpetCloth::_write() {
    if (!_mesh || _mesh->surfaces.empty()) return;
    engine::render::MeshSurface& s = _mesh->surfaces[0];
    s.positions = _p;
    s.normals.assign(_p.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < _tris.size(); t += 3) {
        const uint32_t i0 = _tris[t], i1 = _tris[t + 1], i2 = _tris[t + 2];
        // The cross product is left unnormalised: its length grows with the triangle's area, so
        // larger triangles weigh more in the shared normals.
        glm::vec3 n = glm::cross(_p[i1] - _p[i0], _p[i2] - _p[i0]);
        s.normals[i0] += n;
        s.normals[i1] += n;
        s.normals[i2] += n;
    }
    // The cells wind so that a flat cloth's sums point down: turn them up.
    for (glm::vec3& n : s.normals) {
        float len = glm::length(n);
        // Points whose triangles have collapsed get a plain upward normal instead of a division by
        // zero.
        n = len > 1e-12f ? -n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    _mesh->touch();
}

void CarpetCloth::dispose() {
    if (_disposed) return;
    // Set first, so that later calls, including the one from the destructor, return at once.
    _disposed = true;
    _active = false;
    burning = 0.0;
    if (auto* n = _node.get()) n->queue_free();
    _node = {};
    if (auto* a = _area_node.get()) a->queue_free();
    _area_node = {};
    if (_area != phys::BodyId::none) {
        // The area is unregistered from the body table while its id is still valid, then removed
        // from the physics world.
        if (_penv.bodies) _penv.bodies->remove_body(_area);
        _penv.physics.remove_body(_area);
        _area = phys::BodyId::none;
    }
    Game& g = _penv.game;
    // Both entries are dropped only if they still name this carpet; a newer one may have taken
    // them over.
    if (g.fixture(FIXTURE_ID) == this) g.remove_fixture(FIXTURE_ID);
    if (auto it = g.world.find(WORLD_KEY); it != g.world.end() && it->second.as_object() == this)
        g.world.erase(it);
}

std::optional<std::string> CarpetCloth::room() const {
    auto r = L::room_at(_center.x, _center.y + 0.1f, _center.z);
    if (!r) return std::nullopt;
    return std::string(*r);
}

float CarpetCloth::lowest_point() const {
    float low = 1e30f;
    for (const glm::vec3& p : _p) low = std::min(low, p.y);
    return low;
}

json CarpetCloth::state_json() const {
    auto r = room();
    return {{"center", U::to_json(_center)},
            {"yaw", yaw},
            {"charred", charred},
            {"burning", burning},
            {"active", _active},
            {"simT", _sim_t},
            {"lowest", lowest_point()},
            {"floor", floor_height()},
            {"room", r ? json(*r) : json()}};
}

CarpetKeeper::~CarpetKeeper() {
    if (_carpet) _carpet->dispose();
}

CarpetCloth* CarpetKeeper::lay(const glm::vec3& center, float yaw, bool charred) {
    // The constructor already disposes the carpet the world key names, so the call below usually
    // finds nothing left to do. The old object moves to _gone instead of being freed, as one of
    // its methods may still be running.
    auto fresh = std::make_unique<CarpetCloth>(_env, center, yaw, charred);
    if (_carpet) {
        _carpet->dispose();
        _gone.push_back(std::move(_carpet));
    }
    _carpet = std::move(fresh);
    return _carpet.get();
}

void CarpetKeeper::update(double step) {
    // Clearing first gives a disposed carpet one more step of life: rolled up before update N, it
    // moves to _gone in N and is freed in N + 1.
    _gone.clear();
    if (_carpet && _carpet->is_disposed()) {
        _gone.push_back(std::move(_carpet));
        return;
    }
    if (_carpet) _carpet->update(step);
}

CarpetCloth* CarpetKeeper::current() const {
    // A carpet that is disposed but not yet freed counts as none.
    return _carpet && !_carpet->is_disposed() ? _carpet.get() : nullptr;
}

json CarpetKeeper::dump() const {
    CarpetCloth* c = current();
    return c ? c->state_json() : json();
}

void CarpetKeeper::add_dump_section(engine::StateDump& dump) {
    dump.add_section(
        "carpet", [this] { return this->dump(); }, this);
}

}  // namespace game
