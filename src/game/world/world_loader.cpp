/*
 * Builds the playable world from one scene and two JSON files, then answers lookups into the
 * result. `load_world` checks its inputs, adds the scene, and fills the name index that later
 * steps use to find nodes. Collision records become shapes on physics bodies, stored by handle,
 * while hit records become areas attached to the scene nodes they name. The order matters: hidden
 * meshes and hits need the index, hits may show again a mesh that was just hidden, and the shadow
 * pass reads a mark left by the hits step. Later calls only look things up, switch shapes on and
 * off, or add boxes.
 */
#include "game/world/world_loader.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "game/core/interact.h"
#include "game/core/mats.h"
#include "game/core/phys.h"
#include "game/core/u.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"

namespace game {

namespace js = engine::js;
using engine::json;
using engine::physics::BodyDesc;
using engine::physics::BodyId;
using engine::physics::Motion;
using engine::physics::ShapeDesc;
using engine::physics::Transform;

namespace {

constexpr const char* TAG = "world";

// Characters build their own bodies.
bool skipped_owner(const std::string& owner) {
    return owner == "Player" || owner == "Customer" || owner == "TownNpcView" ||
           owner == "TownDogView";
}

// The id of a {"rapier": id} reference (a text, or a whole number written as one).
std::string rapier_id(const json& ref) {
    // Both spellings give one key: {"rapier": 7} and {"rapier": "7"} become "7". A fraction such
    // as 7.5, or a reference that is no object, gives an empty key.
    if (!ref.is_object()) return {};
    const json& v = js::get(ref, "rapier");
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return {};
}

// Sphere, capsule and cylinder have their own codes; the default 1 and every code not tested here
// end as a box with "h" as its half extents. The local transform is left for `_build_collision` to
// fill in, because it depends on the body chosen.
ShapeDesc shape_of(const json& r) {
    const long long st = js::integer(r, "st", 1);
    const float radius = js::numf(r, "r", 0.5f), hh = js::numf(r, "hh", 0.5f);
    if (st == 0) return ShapeDesc::sphere(radius);
    if (st == 2) return ShapeDesc::capsule(radius, hh);
    if (st == 10) return ShapeDesc::cylinder(radius, hh);
    return ShapeDesc::box(U::v3(js::get(r, "h")));
}

}  // namespace

// Measures the mesh's box after its transform, so scale and height count. A slab from y 0.04 to
// 0.05 is 0.01 thick with its top under 0.1, hence flat; the same slab at y 0.5 is not, and still
// casts a shadow. There is no lower limit on height, so a thin mesh below the ground counts as
// flat too.
bool WorldLoader::flat_ground(const engine::assets::ModelNode& m) {
    if (!m.mesh()) return false;
    const engine::render::Aabb box =
        engine::render::transform_aabb(m.mesh()->compute_aabb(), m.render_transform());
    return !box.empty() && box.max.y - box.min.y < 0.02f && box.max.y < 0.1f;
}

WorldLoader::WorldLoader(PhysicsSpace& space, MatsStore* mats)
    : Node3D("World"), _space(space), _mats(mats) {}

WorldLoader::~WorldLoader() = default;

// The result is false in every case, so a caller can record the reason, log it and leave with a
// single `return _fail(...)`.
bool WorldLoader::_fail(const std::string& why) {
    _error = why;
    log_error(TAG, "%s", why.c_str());
    return false;
}

bool WorldLoader::load_world(const engine::Files& files, std::string_view scene) {
    // `_glb_root` is set only after all the checks below have passed. A failed load can therefore
    // be tried again on the same object, while a second load after a success is refused and would
    // otherwise double every body and area.
    if (_glb_root) return _fail("world already loaded");
    // Both data files are read and checked first, so that a bad file builds nothing.
    auto read = [&](const char* rel, json& out) {
        auto text = files.read_game_file(rel);
        if (!text) return _fail(std::string("missing world data file ") + rel);
        auto parsed = engine::parse_json(*text);
        if (!parsed || !parsed->is_object())
            return _fail(std::string("malformed world data file ") + rel);
        out = std::move(*parsed);
        return true;
    };
    json fixtures, colliders;
    if (!read(FIXTURES_FILE, fixtures) || !read(COLLIDERS_FILE, colliders)) return false;
    if (!js::get(colliders, "list").is_array())
        return _fail(std::string("malformed world data file ") + COLLIDERS_FILE + ": no \"list\"");
    const std::filesystem::path path = files.game_path(scene);
    if (path.empty()) return _fail("unsafe world scene path " + std::string(scene));
    auto asset = engine::assets::load_model(path);
    if (!asset) return _fail("cannot load the world scene " + std::string(scene));

    // 1-2. The scene and its index.
    _glb_root = add_child(engine::assets::instantiate_model(*asset));
    // Runs before any body or area is created and starts at the scene's root, so the index holds
    // scene nodes only, not the loader's own helpers.
    _index(_glb_root);
    // 3. Materials: the world's own win over the library's table.
    _scan_materials();
    // 4. Fixtures data. A part of the wrong kind is read as empty, with one line naming it.
    for (auto [key, list] : {std::pair{"fixtures", false},
                             {"worldKeys", false},
                             {"order", false},
                             {"lamps", true},
                             {"hiddenMeshes", true},
                             {"hits", true}}) {
        // A null value draws no warning; only a value of the wrong kind does. The reads below fall
        // back to empty in that case, so loading goes on.
        const json& v = js::get(fixtures, key);
        if (!v.is_null() && (list ? !v.is_array() : !v.is_object()))
            log_warn(TAG, "%s: \"%s\" is not %s: read as empty", FIXTURES_FILE, key,
                     list ? "a list" : "an object");
    }
    _fixtures = js::obj(fixtures, "fixtures");
    _world_keys = js::obj(fixtures, "worldKeys");
    _lamps = js::arr(fixtures, "lamps");
    const json& order = js::obj(fixtures, "order");
    _order = {{"color", js::str(order, "color", "mint")},
              {"wrong", js::str(order, "wrong", "pink")}};
    // 5. Hidden meshes; names the world lacks are ignored.
    for (const json& n : js::arr(fixtures, "hiddenMeshes"))
        if (auto* n3 = dynamic_cast<engine::Node3D*>(node(n))) n3->set_visible(false);
    // 6-7. Collision and interaction areas.
    _build_collision(js::arr(colliders, "list"));
    // Has to follow the hidden meshes step: a mesh listed there that is also a "hitbox" or
    // "hidden" hit record is made visible again here, but on no render layer.
    _build_hits(js::arr(fixtures, "hits"));
    // 8. Shadows for every drawn mesh but the flat ground: the sun shines from above, and
    // nothing lies under the yard for it to shade.
    std::vector<engine::Node*> stack{_glb_root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        // `_build_hits` has already turned shadows off for nodes marked "hit_proxy". Without this
        // test the pass would switch them on again, and invisible boxes would throw shadows.
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n);
            m && !m->get_meta<bool>("hit_proxy", false))
            m->set_cast_shadow(!flat_ground(*m));
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    log_info(TAG, "world: %zu names, %zu colliders, %zu kinematic bodies, %zu areas", _nodes.size(),
             _colliders.size(), _bodies.size(), _areas.size());
    return true;
}

void WorldLoader::_index(engine::Node* root) {
    // Depth first, each node before its children, children taken from the last to the first.
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        // `try_emplace` keeps the first node met under a name. With children A and B that each
        // hold a "Lamp", B is taken first, so B's "Lamp" is the one found by name.
        _nodes.try_emplace(n->name(), engine::WeakRef<engine::Node>(n));
        for (auto& c : n->children()) stack.push_back(c.get());
    }
}

// Gathers one entry per surface that has a material, so a material used by five surfaces is listed
// five times. The whole list goes to `Mats::scan` in a single call.
void WorldLoader::_scan_materials() {
    if (!_mats) return;
    std::vector<NamedMaterial> found;
    std::vector<engine::Node*> stack{_glb_root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n); m && m->mesh())
            for (size_t i = 0; i < m->surface_count(); ++i) {
                engine::render::MaterialRef mat = m->surface_material(i);
                if (mat) found.push_back({mat->name, mat});
            }
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    Mats::scan(*_mats, found);
}

// Creates the physics body first and then the node that wraps its id, as a child of the loader.
// Null means the physics world gave no body, and callers must check for it. `motion` is a `Motion`
// value passed as an int and cast back here.
WorldBody* WorldLoader::_new_body(const std::string& name, int motion, const glm::vec3& pos,
                                  const glm::quat& rot, float friction, float restitution,
                                  bool surface) {
    BodyDesc d;
    d.motion = Motion(motion);
    d.transform = {pos, rot};
    if (auto g = Phys::group("world")) {
        d.layer = g->layer;
        d.mask = g->mask;
    }
    // With `surface` false the two numbers are ignored and the body keeps the default settings of
    // `BodyDesc`; callers then pass 0 only as a filler.
    if (surface) {
        d.settings.friction = friction;
        d.settings.restitution = restitution;
    }
    BodyId id = _space.world().add_body(d);
    if (id == BodyId::none) return nullptr;
    return add_child(std::make_unique<WorldBody>(name, _space, id));
}

// Each record picks its body in one of three ways: a "kin" body id joins or creates a kinematic
// body, an "ownerId" alone gets a fixed body of its own, and the rest share `_static`. Separate
// bodies let a hit be traced back to its owner through the body's metadata.
void WorldLoader::_build_collision(const json& list) {
    _static = _new_body("WorldStatic", int(Motion::fixed), glm::vec3(0), glm::quat(1, 0, 0, 0), 0,
                        0, false);
    if (!_static) return;
    for (const json& r : list) {
        if (!r.is_object() || skipped_owner(js::str(r, "owner"))) continue;
        const std::string handle = js::str(r, "handle");
        ShapeDesc shape = shape_of(r);
        const Transform world{U::v3(js::get(r, "t")), quat(js::get(r, "q"))};
        const float fr = js::numf(r, "fr", 0.8f), re = js::numf(r, "re", 0.0f);
        const std::string owner_id = js::str(r, "ownerId");
        WorldBody* body = nullptr;
        const json& kin = js::obj(r, "kin");
        const std::string kin_id = js::str(kin, "body");
        if (!kin_id.empty()) {
            // Records with the same kinematic id share one body. The first one sets its pose,
            // friction and restitution; later ones only add shapes and may replace the owner id.
            auto it = _bodies.find(kin_id);
            if (it == _bodies.end()) {
                body = _new_body("kin_" + kin_id, int(Motion::kinematic), U::v3(js::get(kin, "t")),
                                 quat(js::get(kin, "q")), fr, re, true);
                if (!body) continue;
                _bodies[kin_id] = body;
            } else {
                body = it->second;
            }
            if (!owner_id.empty()) body->set_meta(meta::OWNER_ID, owner_id);
            // Records give world placement, but a shape is stored relative to its body. For an
            // unturned body at (2, 0, 0), a shape at (3, 1, 0) gets the local position (1, 1, 0)
            // and then moves along with the body.
            shape.local = body->pose().inverse() * world;
        } else if (!owner_id.empty()) {
            body = _new_body("col_" + handle, int(Motion::fixed), glm::vec3(0),
                             glm::quat(1, 0, 0, 0), fr, re, true);
            if (!body) continue;
            body->set_meta(meta::OWNER_ID, owner_id);
            // The fixed body sits at the origin without rotation, so world and local placement are
            // the same.
            shape.local = world;
        } else {
            body = _static;
            shape.local = world;
        }
        const int index = _space.world().add_shape(body->id(), shape);
        if (index < 0) continue;  // a bad shape was refused (and logged) by the physics world
        // If a handle occurs twice, the map points to the later shape, while the earlier one
        // remains in its body.
        _colliders[handle] = {body, index};
    }
}

void WorldLoader::_build_hits(const json& hits) {
    for (const json& h : hits) {
        if (!h.is_object()) continue;
        auto* mesh = dynamic_cast<engine::Node3D*>(node_named(js::str(h, "name")));
        if (!mesh) continue;
        const glm::vec3 mn = U::v3(js::get(h, "min")), mx = U::v3(js::get(h, "max"));
        // `abs` accepts corners given in either order, and the floor of 0.01 keeps a flat record
        // from making a box with no thickness.
        const glm::vec3 size = glm::max(glm::abs(mx - mn), glm::vec3(0.01f));
        // The area rides its node without scale: the box takes the node's scale at load.
        const glm::mat4& g = mesh->global_transform();
        // The length of each matrix column is the node's scale on that axis. At scale 2, corners
        // (0, 0, 0) and (2, 1, 0) give center (2, 1, 0) and half extents (2, 1, 0.01).
        const glm::vec3 scale(glm::length(glm::vec3(g[0])), glm::length(glm::vec3(g[1])),
                              glm::length(glm::vec3(g[2])));
        const glm::vec3 center = (mn + mx) * 0.5f * scale, half = size * 0.5f * scale;
        engine::physics::AreaDesc d;
        d.layer = Phys::INTERACT;
        d.mask = 0;
        d.shapes.push_back(ShapeDesc::box(half, {center, glm::quat(1, 0, 0, 0)}));
        BodyId id = _space.world().add_area(d);
        if (id == BodyId::none) continue;
        HitArea* area = mesh->add_child(std::make_unique<HitArea>(_space, id, center, half));
        const std::string owner = js::str(h, "owner");
        const bool hitbox = js::boolean(h, "hitbox"), hidden = js::boolean(h, "hidden");
        area->set_meta(meta::OWNER_ID, owner);
        area->set_meta(meta::HITBOX, hitbox);
        area->set_meta(meta::MESH, engine::WeakRef<engine::Node>(mesh));
        // Places the area at once, so that it can be aimed at before the first fixed step has
        // moved it.
        area->sync();
        _areas.push_back(area);
        // The mesh stays visible as a node but leaves every render layer, so it is not drawn. The
        // mark tells the shadow pass in `load_world` to leave it alone.
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(mesh); m && (hitbox || hidden)) {
            m->set_visible(true);
            m->set_layers(0);
            m->set_cast_shadow(false);
            m->set_meta("hit_proxy", true);
        }
    }
}

engine::Node* WorldLoader::node_named(const std::string& name) const {
    auto it = _nodes.find(name);
    return it == _nodes.end() ? nullptr : it->second.get();
}

// Accepts a plain name or {"node": "name"}; any other form gives null.
engine::Node* WorldLoader::node(const json& ref) const {
    if (ref.is_string()) return node_named(ref.get<std::string>());
    if (ref.is_object()) {
        const json& n = js::get(ref, "node");
        if (n.is_string()) return node_named(n.get<std::string>());
    }
    return nullptr;
}

// References that match nothing are dropped, so the result can be shorter than `refs` and its
// positions need not line up with it.
std::vector<engine::Node*> WorldLoader::node_list(const json& refs) const {
    std::vector<engine::Node*> out;
    if (!refs.is_array()) return out;
    for (const json& r : refs)
        if (engine::Node* n = node(r)) out.push_back(n);
    return out;
}

void WorldLoader::add_node(const std::string& name, engine::Node* n) {
    if (n) _nodes.try_emplace(name, engine::WeakRef<engine::Node>(n));
}

glm::vec3 WorldLoader::v3(const json& ref) {
    return U::v3(ref);
}

glm::quat WorldLoader::quat(const json& a) {
    if (!a.is_array() || a.size() != 4) return glm::quat(1, 0, 0, 0);
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!a[i].is_number()) return glm::quat(1, 0, 0, 0);
        v[i] = a[i].get<float>();
    }
    // The data is ordered x, y, z, w while this constructor takes w first. For example, [0, 2, 0,
    // 0] becomes y = 2 and, after the division below, a half turn about y.
    glm::quat q(v[3], v[0], v[1], v[2]);
    const float len = glm::length(q);
    // Written as a negated comparison so that a NaN length fails it as well; dividing by a zero or
    // infinite length would spoil the rotation.
    if (!(len > 1e-6f) || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
    return q / len;
}

ColliderEntry WorldLoader::collider(const json& ref) const {
    auto it = _colliders.find(rapier_id(ref));
    return it == _colliders.end() ? ColliderEntry{} : it->second;
}

WorldBody* WorldLoader::body(const json& ref) const {
    auto it = _bodies.find(rapier_id(ref));
    return it == _bodies.end() ? nullptr : it->second;
}

// Only disables the shape. The entry and its index stay in `_colliders`, which is what lets
// `restore_collider` find the same shape again.
void WorldLoader::remove_collider(const json& ref) {
    ColliderEntry c = collider(ref);
    if (c.valid()) _space.world().set_shape_enabled(c.body->id(), c.shape, false);
}

void WorldLoader::restore_collider(const json& ref) {
    ColliderEntry c = collider(ref);
    if (c.valid()) _space.world().set_shape_enabled(c.body->id(), c.shape, true);
}

// The box is entered in neither `_bodies` nor `_colliders`, so the returned pointer is the
// caller's way to reach it. The body itself is placed at `center`, and the shape needs no offset.
WorldBody* WorldLoader::make_box(const glm::vec3& center, const glm::vec3& half,
                                 const std::string& owner_id, const std::optional<glm::quat>& q) {
    WorldBody* b = _new_body("box_" + std::to_string(++_boxes), int(Motion::fixed), center,
                             q.value_or(glm::quat(1, 0, 0, 0)), 0, 0, false);
    if (!b) return nullptr;
    if (_space.world().add_shape(b->id(), ShapeDesc::box(half)) < 0) {
        // Takes the new node out again, so that a refused shape leaves no empty body under the
        // loader.
        detach_child(b);
        return nullptr;
    }
    if (!owner_id.empty()) b->set_meta(meta::OWNER_ID, owner_id);
    return b;
}

// Areas hang under their mesh nodes, so the search walks the whole subtree instead of `_areas`.
// Disabled areas remain in that list, and `sync_areas` still visits them.
void WorldLoader::remove_hits(const std::string& owner_id, engine::Node* root) {
    std::vector<engine::Node*> stack{root ? root : this};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* a = dynamic_cast<HitArea*>(n);
            a && a->get_meta<std::string>(meta::OWNER_ID) == owner_id)
            a->disable();
        for (auto& c : n->children()) stack.push_back(c.get());
    }
}

void WorldLoader::sync_areas() {
    for (HitArea* a : _areas) a->sync();
}

}  // namespace game
