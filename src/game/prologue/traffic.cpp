/*
 * Fills the road around the truck with vehicles cloned from template nodes and moves them in road
 * coordinates: arc length, offset and lane. `setup` has to come first, since it supplies the road
 * and the templates. Each `update` tries at most one spawn, drops vehicles out of range, advances
 * the others, writes their poses to the nodes and finally tests the truck against those poses. A
 * collision pushes the truck out and may leave the vehicle crashed for a while with its hazard
 * lights on. Lamps are materials whose emission energy is changed in place, with the last state
 * kept in `c.st`.
 */
#include "game/prologue/traffic.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/mesh_builder.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/u.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/road.h"
#include "game/props/mesh_build.h"

namespace game {
namespace {

using engine::json;
using engine::assets::ModelNode;
using engine::render::MaterialDesc;
using engine::render::MaterialRef;
using engine::render::MeshRef;
constexpr const char* TAG = "traffic";

glm::quat yaw_q(float yaw) {
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

// A copy of a template's subtree: names, transforms, visibility, meshes and materials.
std::unique_ptr<engine::Node3D> clone(const engine::Node3D& src) {
    std::unique_ptr<engine::Node3D> out;
    if (const auto* m = dynamic_cast<const ModelNode*>(&src)) {
        auto n = std::make_unique<ModelNode>(src.name(), m->mesh());
        // Meshes and materials are shared with the template by pointer; `paint_copies` later gives
        // the vehicle paint of its own.
        for (size_t i = 0; i < m->surface_count(); ++i)
            n->set_surface_material(i, m->surface_material(i));
        n->set_layers(m->layers());
        out = std::move(n);
    } else {
        out = std::make_unique<engine::Node3D>(src.name());
    }
    out->set_transform(src.transform());
    out->set_visible(src.is_visible());
    // Children that are not a `Node3D` are left out, together with everything below them.
    for (size_t i = 0; i < src.child_count(); ++i)
        if (const auto* c = dynamic_cast<const engine::Node3D*>(src.child(i)))
            out->add_child(clone(*c));
    return out;
}

// The union of the mesh boxes below `n`, in the frame `xf` stands for.
void bounds(engine::Node3D& n, const glm::mat4& xf, engine::render::Aabb& box) {
    if (auto* m = dynamic_cast<ModelNode*>(&n); m && m->mesh()) {
        // Measuring has a side effect: it turns shadow casting on for the mesh nodes it visits.
        m->set_cast_shadow(true);
        const engine::render::Aabb b = m->mesh()->compute_aabb();
        if (!b.empty())
            for (int k = 0; k < 8; ++k) {
                // The bits of k pick the corner: k = 5 takes max x, min y and max z. All eight are
                // needed because under a rotation any of them can become the extreme.
                const glm::vec3 c((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                                  (k & 4) ? b.max.z : b.min.z);
                box.expand(glm::vec3(xf * glm::vec4(c, 1.0f)));
            }
    }
    for (size_t i = 0; i < n.child_count(); ++i)
        if (auto* c = dynamic_cast<engine::Node3D*>(n.child(i)))
            bounds(*c, xf * c->transform(), box);
}

void paint_copies(engine::Node& n, std::vector<MaterialRef>& out) {
    if (auto* m = dynamic_cast<ModelNode*>(&n))
        for (size_t i = 0; i < m->surface_count(); ++i) {
            MaterialRef mat = m->surface_material(i);
            // Only materials whose name starts with "npcPaint" are copied. Without the copy,
            // painting one vehicle would recolour the others built from the same template.
            if (!mat || mat->name.rfind("npcPaint", 0) != 0) continue;
            auto copy = std::make_shared<MaterialDesc>(*mat);
            m->set_surface_material(i, copy);
            out.push_back(copy);
        }
    for (size_t i = 0; i < n.child_count(); ++i) paint_copies(*n.child(i), out);
}

// A lamp starts dark: the emission colour is set but its energy is 0, and `glow` lights it by
// changing the energy alone.
MaterialRef lamp_mat(const glm::vec3& colour) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = "npcLamp";
    m->albedo = glm::vec4(colour * 0.5f, 1.0f);
    m->emission = colour;
    m->emission_energy = 0.0f;
    m->cast_shadow = false;
    return m;
}

MeshRef box_mesh(const glm::vec3& size, const std::string& name) {
    MeshBuild b;
    b.box(size, {}, "lamp");
    return std::make_shared<engine::render::MeshData>(b.take(name));
}

ModelNode* lamp_node(engine::Node3D& parent, const MeshRef& mesh, const MaterialRef& mat,
                     const glm::vec3& at) {
    auto* n = parent.make_child<ModelNode>("lamp", mesh);
    n->set_surface_material(0, mat);
    n->set_cast_shadow(false);
    n->set_position(at);
    return n;
}

void glow(const std::vector<MaterialRef>& mats, float e) {
    for (const MaterialRef& m : mats) m->emission_energy = e;
}

// Null is accepted because a vehicle's weak reference may have lost its node already.
void free_node(engine::Node3D* n) {
    if (!n) return;
    if (n->is_inside_tree())
        n->queue_free();
    else if (engine::Node* p = n->parent())
        p->detach_child(n);
}

}  // namespace

Traffic::Traffic(engine::Rng& rng, TrafficHooks hooks)
    : engine::Node3D("Traffic"), _rng(rng), _hooks(std::move(hooks)) {}

void Traffic::setup(const Road& road, const PrologueData& data,
                    std::unique_ptr<engine::Node3D> scene) {
    _road = &road;
    if (scene) {
        _scene = add_child(std::move(scene));
        // Only the root is hidden. `clone` copies each node's own visibility flag, so hiding the
        // templates themselves would produce hidden vehicles.
        _scene->set_visible(false);
        engine::Node3D* holder = _scene;
        // A single top node is taken for a wrapper, and its children become the templates. These
        // are plain pointers into `_scene`, which has to live as long as vehicles are built from
        // it.
        if (_scene->child_count() == 1)
            if (auto* only = dynamic_cast<engine::Node3D*>(_scene->child(0))) holder = only;
        for (size_t i = 0; i < holder->child_count(); ++i)
            if (auto* t = dynamic_cast<engine::Node3D*>(holder->child(i))) _templates.push_back(t);
    }
    if (_templates.empty()) log_warn(TAG, "no vehicle templates in %s: no traffic", SCENE);
    repair = data.repair_closed;
    _head_lamp = box_mesh({0.3f, 0.12f, 0.03f}, "head_lamp");
    _blink_lamp = box_mesh({0.1f, 0.1f, 0.05f}, "blink_lamp");
    _build_light(data.tl);
}

// The first rule that fits wins, so the city's count goes before the bridge's. On open road a sine
// makes the traffic come in waves: s = 300 gives sin(1.76) = 0.98 and 10 vehicles, s = 800 gives
// sin(4.71) = -1 and 8.
int Traffic::density_target(float s) const {
    if (s < 150.0f) return 6;
    const auto& S = _road->S;
    if (auto c = S.find("city"); c != S.end() && s > c->second - 300.0f) return 11;
    if (auto b = S.find("bridge"); b != S.end() && std::abs(s - b->second) < 200.0f) return 9;
    return std::sin(s / 170.0f) > 0.3f ? 10 : 8;
}

void Traffic::spawn_around(float s0) {
    if (!_road) return;
    const int n = std::min(MAX_CARS, density_target(s0));
    // A try can fail, so fewer than n may appear. These may stand close to `s0`; setting
    // `initial_done` afterwards stops `update` from making such a near spawn in view.
    for (int i = 0; i < n; ++i) _spawn_try(s0, nullptr, true);
    initial_done = true;
}

TrafficCar* Traffic::_build(std::optional<bool> heavy) {
    std::vector<engine::Node3D*> pool;
    for (engine::Node3D* t : _templates) {
        if (!heavy) {
            pool.push_back(t);
            continue;
        }
        engine::render::Aabb b;
        bounds(*t, glm::mat4(1.0f), b);
        // Length alone tells the kinds apart, with the same limit of 7 that sets `c.heavy` below.
        if ((b.size().z > 7.0f) == *heavy) pool.push_back(t);
    }
    if (pool.empty()) return nullptr;
    const engine::Node3D& tpl = *pool[size_t(_rng.range_int(0, int(pool.size()) - 1))];
    TrafficCar c;
    c.id = _next_id++;
    auto* holder = make_child<engine::Node3D>("car_" + std::to_string(c.id));
    auto copy = clone(tpl);
    copy->set_position(glm::vec3(0.0f));
    engine::Node3D* model = holder->add_child(std::move(copy));
    engine::render::Aabb box;
    bounds(*model, model->transform(), box);
    paint_copies(*model, c.paint);
    // A model without meshes gets a box of size zero, and the minimums below then make it 3.5
    // long, 1.5 wide and 1.2 high.
    if (box.empty()) box.expand(glm::vec3(0.0f));
    const glm::vec3 centre = box.center();
    // Centres the footprint on the holder and puts the lowest point at height 0, so `_place` can
    // set the holder directly to the ground height. A box from x = 1 to x = 3 moves the model by
    // -2.
    model->set_position(model->position() - glm::vec3(centre.x, box.min.y, centre.z));
    const glm::vec3 size = box.size();
    c.L = std::max(3.5f, size.z);
    c.W = std::max(1.5f, size.x);
    c.H = std::max(1.2f, size.y);
    c.heavy = c.L > 7.0f;
    c.type = c.heavy ? "truck" : "car";
    const float zf = c.L / 2 + 0.01f, zb = -c.L / 2 - 0.01f;
    // Lamps sit at 45% of the height within limits: H = 1.4 gives 0.63, while H = 3 would give
    // 1.35 and is held at 1.1.
    const float y = std::clamp(0.45f * c.H, 0.55f, 1.1f), x = c.W / 2 - 0.22f;
    for (float side : {1.0f, -1.0f}) {
        // Each vehicle has lamp materials of its own, so lighting one leaves the others as they
        // are; only the two lamp meshes are shared.
        MaterialRef head = lamp_mat({1.0f, 0.96f, 0.85f}), brake = lamp_mat({1.0f, 0.08f, 0.05f});
        lamp_node(*holder, _head_lamp, head, {side * x, y, zf});
        lamp_node(*holder, _head_lamp, brake, {side * x, y, zb});
        c.lights.head.push_back(head);
        c.lights.brake.push_back(brake);
        // The model faces +z, which makes +x its left.
        auto& blink = side > 0 ? c.lights.blink_l : c.lights.blink_r;
        for (float z : {zf - 0.02f, zb + 0.02f}) {
            MaterialRef m = lamp_mat({1.0f, 0.6f, 0.05f});
            lamp_node(*holder, _blink_lamp, m, {side * (c.W / 2 - 0.05f), y, z});
            blink.push_back(m);
        }
    }
    c.node = engine::WeakRef<engine::Node3D>(holder);
    _cars.push_back(std::move(c));
    // The pointer leads into `_cars` and is good only until that list changes, so callers finish
    // the setup before adding or dropping anything.
    return &_cars.back();
}

// Lanes 0 and 1 run toward increasing s, lanes 2 and 3 against it. `lane_t` = 1 means that no lane
// change is under way, and the cleared lamp state matches the lamps, which are built dark. Speed
// and paint are not touched here.
void Traffic::_start(TrafficCar& c, int lane, float s) {
    c.lane = c.lane_from = lane;
    c.dir = lane < 2 ? 1 : -1;
    c.s = s;
    c.d = LANE_D[lane];
    c.lane_t = 1;
    c.a = c.yaw = c.push = 0;
    c.vel = glm::vec2(0.0f);
    c.honk_cd = _rng.range(0.0, 2.0);
    c.line_cd = c.crashed = c.flash_t = c.wait_t = 0;
    c.flashed = c.pl_in = false;
    c.st = {};
    c.y = 0;
    c.y_ok = false;
}

bool Traffic::_spawn_try(float s_ref, const TruckView* view, bool initial) {
    if (int(_cars.size()) >= MAX_CARS || _templates.empty() || !_road) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int lane = _rng.range_int(0, 3);
        const int dir = lane < 2 ? 1 : -1;
        // Later spawns keep their distance: 65% of those going the truck's way start 220 to 360
        // ahead and the others 120 to 180 behind, while oncoming ones start 260 to 400 ahead. All
        // of this lies inside the range `update` keeps, so a new vehicle is not dropped at once.
        float s;
        if (initial)
            s = s_ref + float(_rng.range(-120.0, 380.0));
        else if (dir > 0)
            s = _rng.chance(0.65) ? s_ref + float(_rng.range(220.0, 360.0))
                                  : s_ref - float(_rng.range(120.0, 180.0));
        else
            s = s_ref + float(_rng.range(260.0, 400.0));
        if (s < 45.0f || s > _road->total - 10.0f) continue;
        if (!initial && std::abs(s - s_ref) < 70.0f) continue;
        // Lane 1 stays free from 60 before the closure to its end, so no vehicle starts inside it
        // or with too little room to react.
        if (repair && lane == 1 && s > repair->s0 - 60.0f && s < repair->s1) continue;
        bool close = false;
        // The gap grows with the other vehicle's half length: beside one 12 long in the same lane,
        // 36 is needed between the centres.
        for (const TrafficCar& o : _cars)
            if (o.lane == lane && std::abs(o.s - s) < 30.0f + o.L / 2) close = true;
        if (close) continue;
        if (view && std::abs(s - view->s) < 40.0f && std::abs(LANE_D[lane] - view->d) < 3.0f)
            continue;
        TrafficCar* c = _build(std::nullopt);
        if (!c) return false;
        // Whether it is heavy is known only after building, so a rejected vehicle is taken off the
        // end of the list again and the attempt is spent.
        if (c->heavy && lane == 0 && _rng.chance(0.3)) {
            _drop(_cars.size() - 1);
            continue;
        }
        const float base = c->heavy ? float(_rng.range(15.0, 21.0)) : float(_rng.range(19.0, 26.5));
        // Lanes 0 and 2 are the faster ones: a base of 20 becomes 21.5 there and 19.5 in lanes 1
        // and 3.
        c->v_des = base + ((lane == 0 || lane == 2) ? 1.5f : -0.5f);
        c->v = c->v_des * float(_rng.range(0.85, 1.0));
        const char* colour = COLORS[_rng.range_int(0, 9)];
        const glm::vec4 albedo = Mats::parse_color(colour).value_or(glm::vec4(0.6f));
        for (const MaterialRef& m : c->paint) m->albedo = albedo;
        _start(*c, lane, s);
        _place(*c, 0.0);
        return true;
    }
    return false;
}

bool Traffic::spawn_at(float s, int lane, float v, std::optional<bool> heavy) {
    if (!_road || _templates.empty()) {
        log_warn(TAG, "traffic_spawn: no vehicle templates");
        return false;
    }
    // The finite tests matter because comparisons with NaN are false, so a NaN would slip through
    // the ranges. Neither the gap to other vehicles nor the closed lane is checked here; the
    // caller's choice stands.
    if (!std::isfinite(s) || s < 0.0f || s > _road->total || lane < 0 || lane > 3 ||
        !std::isfinite(v) || v < 0.0f || v > 40.0f) {
        log_warn(TAG,
                 "traffic_spawn: \"s\" on the road (0..%.0f), \"lane\" 0..3 and \"v\" "
                 "0..40 m/s",
                 double(_road->total));
        return false;
    }
    if (int(_cars.size()) >= MAX_CARS) {
        log_warn(TAG, "traffic_spawn: the road holds %d vehicles already", MAX_CARS);
        return false;
    }
    TrafficCar* c = _build(heavy);
    if (!c) {
        log_warn(TAG, "traffic_spawn: no template of that kind");
        return false;
    }
    c->v = c->v_des = v;
    _start(*c, lane, s);
    _place(*c, 0.0);
    return true;
}

// Erasing moves the later vehicles down by one, so a loop that drops must either keep its index or
// run from the back.
void Traffic::_drop(size_t i) {
    if (i >= _cars.size()) return;
    free_node(_cars[i].node.get());
    _cars.erase(_cars.begin() + long(i));
}

void Traffic::clear_around(glm::vec2 p, float radius) {
    for (size_t i = _cars.size(); i-- > 0;) {
        engine::Node3D* n = _cars[i].node.get();
        const glm::vec3 at = n ? n->position() : glm::vec3(0.0f);
        // A vehicle that has lost its node is dropped whatever its distance.
        if (!n || glm::length(glm::vec2(at.x, at.z) - p) <= radius) _drop(i);
    }
}

void Traffic::clear() {
    while (!_cars.empty()) _drop(_cars.size() - 1);
}

TruckView Traffic::_view(const DriveModel& truck, float s, float lat) const {
    TruckView v;
    v.s = s;
    v.d = lat;
    // Its speed along increasing s: negative when it drives (or backs) the other way.
    const glm::vec2 dir = _road->at(s).dir;
    const glm::vec2 f = truck.forward();
    v.v = glm::dot(f, dir) < 0 ? -truck.st.v : truck.st.v;
    // Judged by the offset alone: more than 0.8 to the negative side of the centre line and still
    // on the road surface.
    v.wrong_way = lat < -0.8f && std::abs(lat) < L::ROAD.half;
    return v;
}

void Traffic::update(double dt, DriveModel& truck, float s, float lat) {
    if (!_road) return;
    line_cd = std::max(0.0, line_cd - dt);
    _light_step(dt);
    const TruckView view = _view(truck, s, lat);
    if (int(_cars.size()) < std::min(MAX_CARS, density_target(view.s))) {
        const bool initial = _cars.empty() && !initial_done;
        _spawn_try(view.s, initial ? nullptr : &view, initial);
        initial_done = true;
    }
    for (size_t i = 0; i < _cars.size();) {
        TrafficCar& c = _cars[i];
        c.honk_cd -= dt;
        c.line_cd -= dt;
        // Vehicles are kept from 230 behind the truck to 460 ahead, and dropped near both ends of
        // the road. After a drop `i` stays put, since the next vehicle has moved into its place.
        if (c.s - view.s > 460.0f || view.s - c.s > 230.0f || c.s < 20.0f ||
            c.s > _road->total - 3.0f) {
            _drop(i);
            continue;
        }
        if (c.crashed > 0) {
            c.crashed -= dt;
            // A crashed vehicle is not driven; it coasts to a stop until its timer runs out, then
            // the blinkers go off and `_drive` takes over from the next step.
            c.v = float(U::damp(c.v, 0.0, 3.0, dt));
            if (c.crashed <= 0) {
                c.crashed = 0;
                _lamps(c, std::nullopt, std::nullopt, std::string());
            }
        } else {
            _drive(c, dt, view);
        }
        c.s += c.v * float(c.dir) * float(dt);
        if (c.changing()) {
            // A lane change takes 2.4 seconds; the same number appears in the rate `dd` below and
            // the two must agree.
            c.lane_t = std::min(1.0f, c.lane_t + float(dt) / 2.4f);
            if (!c.changing())
                _lamps(c, std::nullopt, std::nullopt, std::string(c.crashed > 0 ? "hazard" : ""));
        }
        const float d0 = LANE_D[c.lane_from], d1 = LANE_D[c.lane];
        // Smoothstep makes the vehicle leave and enter a lane gently: a quarter of the time gives
        // k = 0.156. The `push` from a collision is added on top and fades by itself.
        const float k = c.lane_t * c.lane_t * (3.0f - 2.0f * c.lane_t);
        c.d = d0 + (d1 - d0) * k + c.push;
        if (c.push != 0) c.push = float(U::damp(c.push, 0.0, 0.8, dt));
        // The heading leans into a lane change. The offset's rate turns a vehicle of either
        // direction toward the side it moves to: a growing d lies to the left of one that
        // drives against increasing s.
        const float dd =
            c.changing() ? (d1 - d0) * 6.0f * c.lane_t * (1.0f - c.lane_t) / 2.4f : 0.0f;
        // `dd` is the slope of that curve. Halfway between lanes 3.5 apart it is 3.5 * 1.5 / 2.4 =
        // 2.19, which at speed 20 turns the vehicle by about 0.11 rad. The floor of 3 keeps a
        // nearly stopped vehicle from swinging sideways.
        c.yaw = _road->yaw_at(c.s, c.dir > 0) - std::atan2(dd, std::max(3.0f, c.v)) * float(c.dir);
        c.vel = glm::vec2(std::sin(c.yaw), std::cos(c.yaw)) * c.v;
        _lamps(c, head_on, std::nullopt, std::nullopt);
        _blink_step(c, dt);
        if (c.flash_t > 0) {
            c.flash_t -= dt;
            if (c.flash_t > 0) {
                // The head lamps flash five times a second. `_lamps` leaves them alone meanwhile,
                // so the end of the flash has to restore them from `c.st.head`.
                glow(c.lights.head, std::fmod(c.flash_t * 5.0, 1.0) < 0.5 ? 4.0f : 0.0f);
            } else {
                c.flash_t = 0;
                glow(c.lights.head, c.st.head ? 3.2f : 0.0f);
            }
        }
        _place(c, dt);
        ++i;
    }
    // Comes after the loop because it reads the node positions, headings and velocities just
    // written.
    _collide(truck);
}

glm::vec3 Traffic::_pos(const TrafficCar& c) const {
    if (engine::Node3D* n = c.node.get()) return n->position();
    return glm::vec3(0.0f);
}

void Traffic::_place(TrafficCar& c, double dt) {
    engine::Node3D* n = c.node.get();
    if (!n) return;
    const glm::vec2 p = _road->lane_pos(c.s, c.d);
    const std::optional<glm::vec3> cam = _hooks.camera ? _hooks.camera() : std::nullopt;
    // Without a camera the distance is 0, so the vehicle counts as near.
    const glm::vec2 from = cam ? glm::vec2(cam->x, cam->z) : p;
    const bool far = glm::length(p - from) > LOD_FAR;
    n->set_visible(!far);
    // A far vehicle is hidden, skips the ground ray and keeps its last height. One that has no
    // height yet goes on, so that its first height is a measured one where possible.
    if (far && c.y_ok) {
        n->set_position({p.x, c.y, p.y});
        n->set_rotation(yaw_q(c.yaw));
        return;
    }
    const float gy = c.y_ok ? c.y : _road->height(c.s);
    std::optional<float> hit;
    // The ray starts 4 above the last height and reaches 10 below it; if it misses, that height is
    // kept.
    if (_hooks.ground) hit = _hooks.ground({p.x, gy + 4.0f, p.y}, 14.0f);
    const float h = hit.value_or(gy);
    // A dt of 0, as passed on spawning, snaps to the ground; otherwise the height is smoothed so
    // that steps in the surface don't jerk the vehicle.
    c.y = (dt == 0 || !c.y_ok) ? h : float(U::damp(gy, h, 15.0, dt));
    c.y_ok = true;
    const float pitch = std::clamp(0.006f * c.a, -0.03f, 0.03f);
    n->set_position({p.x, c.y, p.y});
    n->set_rotation(yaw_q(c.yaw) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)));
}

// An empty argument leaves that lamp group as it is, and lamps are touched only on a change, so
// calling this every step costs little. The brake lamps double as tail lamps: 0 when off, 0.8 with
// the head lamps on, 3.5 when braking.
void Traffic::_lamps(TrafficCar& c, std::optional<bool> head, std::optional<bool> brake,
                     std::optional<std::string> blink) {
    if (head && *head != c.st.head) {
        c.st.head = *head;
        if (c.flash_t <= 0) glow(c.lights.head, c.st.head ? 3.2f : 0.0f);
        if (!c.st.brake) glow(c.lights.brake, c.st.head ? 0.8f : 0.0f);
    }
    if (brake && *brake != c.st.brake) {
        c.st.brake = *brake;
        glow(c.lights.brake, c.st.brake ? 3.5f : c.st.head ? 0.8f : 0.0f);
    }
    if (blink && *blink != c.st.blink) {
        c.st.blink = *blink;
        // Restarting the clock makes a new signal begin with its lit part; the lighting itself is
        // left to `_blink_step`.
        c.st.blink_t = 0;
        if (c.st.blink.empty()) {
            glow(c.lights.blink_l, 0.0f);
            glow(c.lights.blink_r, 0.0f);
        }
    }
}

void Traffic::_blink_step(TrafficCar& c, double dt) {
    if (c.st.blink.empty()) return;
    c.st.blink_t += dt;
    // Lit for 0.42 seconds of every 0.8.
    const bool lit = std::fmod(c.st.blink_t, 0.8) < 0.42;
    const bool both = c.st.blink == "hazard";
    glow(c.lights.blink_l, lit && (both || c.st.blink == "left") ? 3.0f : 0.0f);
    glow(c.lights.blink_r, lit && (both || c.st.blink == "right") ? 3.0f : 0.0f);
}

void Traffic::_honk(TrafficCar& c) {
    if (c.honk_cd > 0) return;
    c.honk_cd = 3.0 + _rng.range(0.0, 2.0);
    if (_hooks.honk) _hooks.honk(_pos(c), c.heavy ? 0.8 : 0.55);
}

void Traffic::_line(TrafficCar& c, const std::string& kind) {
    // Two timers must both have run out: one shared by all vehicles, 3.5 seconds, so they don't
    // talk over one another, and one of 10 seconds for this vehicle. Both restart even if no line
    // is found to say.
    if (line_cd > 0 || c.line_cd > 0) return;
    line_cd = 3.5;
    c.line_cd = 10.0;
    if (!_hooks.bubble || !_hooks.lines) return;
    const std::vector<std::string> list = _hooks.lines("prologue.road." + kind);
    if (list.empty()) return;
    const std::string& line = list[size_t(_rng.range_int(0, int(list.size()) - 1))];
    std::string speaker = "prologue.who.";
    speaker += c.heavy ? "trucker" : "driver";
    if (_hooks.text) speaker = _hooks.text(speaker);
    // The bubble may outlast the vehicle, and entries of `_cars` move, so the closure keeps a weak
    // reference to the node instead of `c` and returns nothing once the node is gone.
    engine::WeakRef<engine::Node3D> node = c.node;
    _hooks.bubble(speaker + ": " + line, [node]() -> std::optional<glm::vec3> {
        if (engine::Node3D* n = node.get()) return n->global_position() + glm::vec3(0, 2.2f, 0);
        return std::nullopt;
    });
}

void Traffic::_collide(DriveModel& truck) {
    DriveState& st = truck.st;
    for (TrafficCar& c : _cars) {
        const glm::vec3 at = _pos(c);
        const glm::vec2 cp(at.x, at.z);
        if (glm::length(st.pos - cp) > c.L / 2 + 6.0f) continue;
        const float ca = std::cos(c.yaw), sa = std::sin(c.yaw);
        const float hx = c.W / 2, hz = c.L / 2;
        for (float along : DriveModel::CIRCLES) {
            const glm::vec2 circle = st.pos + truck.forward() * along;
            const float dx = circle.x - cp.x, dz = circle.y - cp.y;
            // The circle's centre in the vehicle's frame, lx to its left and lz forward. Clamping
            // to the half sizes gives the nearest point of the box, and `e` leads from there to
            // the centre.
            const float lx = dx * ca - dz * sa, lz = dx * sa + dz * ca;
            const glm::vec2 e(lx - std::clamp(lx, -hx, hx), lz - std::clamp(lz, -hz, hz));
            const float dist = glm::length(e);
            if (dist >= HALF_W) continue;
            glm::vec2 nl;
            float depth;
            if (dist > 0.0001f) {
                nl = e / dist;
                depth = HALF_W - dist;
            } else {
                // With the centre inside the box `e` has no direction, so the nearer face is the
                // way out. A centre 0.2 inside a side gets a depth of 0.2 + `HALF_W`.
                const float px = hx - std::abs(lx), pz = hz - std::abs(lz);
                if (px < pz) {
                    nl = {lx < 0 ? -1.0f : 1.0f, 0.0f};
                    depth = px + HALF_W;
                } else {
                    nl = {0.0f, lz < 0 ? -1.0f : 1.0f};
                    depth = pz + HALF_W;
                }
            }
            const glm::vec2 n(nl.x * ca + nl.y * sa, -nl.x * sa + nl.y * ca);
            // Only 70% of the overlap is removed in one step; the remainder is worked off in the
            // steps that follow, which softens the contact.
            st.pos += n * depth * 0.7f;
            const glm::vec2 f = truck.forward();
            const glm::vec2 rel = f * st.v - c.vel;
            const float vn = -glm::dot(rel, n);
            // At a closing speed of 0.3 or less the truck is only pushed out, with no damage or
            // sound, and the next vehicle is tested.
            if (vn <= 0.3f) break;
            // Running straight into a face leaves a tenth of the speed, while sliding along a
            // side, where the normal is square to the heading, costs none.
            st.v *= std::max(0.0f, 1.0f - 0.9f * std::abs(glm::dot(f, n)));
            st.vl += glm::dot(n, truck.left()) * vn * 0.25f;
            _hit(c, vn, nl.x);
            truck.impact(vn);
            if (truck.on_jolt) truck.on_jolt(vn);
            // One real collision ends the pass, so the truck takes at most one impact per step.
            return;
        }
    }
}

void Traffic::_hit(TrafficCar& c, float vn, float nlx) {
    // px: the way from the truck into the vehicle, along the vehicle's left. Its left lies
    // toward smaller d for direction +1 and larger d for -1, so the push moves it away.
    const float px = -nlx;
    // With vn = 5 a hit square on the side moves the vehicle 0.6 sideways; the limit of 1.2 is
    // reached at vn = 10.
    c.push += std::clamp(px * vn * 0.12f, -1.2f, 1.2f) * float(-c.dir);
    c.v = std::max(0.0f, c.v - 0.6f * vn);
    if (vn < 2.5f) {
        _honk(c);
        _line(c, "scrape");
        return;
    }
    c.crashed = _rng.range(10.0, 20.0);
    c.v = std::max(0.0f, 0.3f * c.v);
    _lamps(c, std::nullopt, true, std::string("hazard"));
    // Timers are cleared here and below so that a crash is followed by its honk and its line even
    // right after a scrape.
    c.honk_cd = 0;
    _honk(c);
    if (_hooks.crash_sounds) _hooks.crash_sounds(_pos(c), vn);
    line_cd = 0;
    c.line_cd = 0;
    _line(c, "crash");
    // The fine grows with the closing speed: vn = 5 gives 300 + 200 = 500.
    if (_hooks.crash_fine) _hooks.crash_fine(int(std::lround(300.0f + 40.0f * vn)));
}

// A vehicle that has lost its node is still listed, at the origin and as not visible; `light_s` is
// null when there is no traffic light.
json Traffic::dump() const {
    json cars = json::array();
    for (const TrafficCar& c : _cars) {
        const glm::vec3 at = _pos(c);
        cars.push_back({{"id", c.id},
                        {"type", c.type},
                        {"L", c.L},
                        {"lane", c.lane},
                        {"dir", c.dir},
                        {"s", c.s},
                        {"d", c.d},
                        {"v", c.v},
                        {"v_des", c.v_des},
                        {"pos", {at.x, at.y, at.z}},
                        {"yaw", c.yaw},
                        {"crashed", c.crashed},
                        {"blink", c.st.blink},
                        {"brake", c.st.brake},
                        {"head", c.st.head},
                        {"visible", c.node.get() && c.node.get()->is_visible()}});
    }
    json heads = json::array();
    for (const glm::vec3& p : light_heads()) heads.push_back({p.x, p.y, p.z});
    return {{"light", light_state},
            {"light_t", light_t},
            {"light_s", _has_light ? json(_light_s) : json()},
            {"heads", heads},
            {"templates", _templates.size()},
            {"head_on", head_on},
            {"cars", cars}};
}

}  // namespace game
