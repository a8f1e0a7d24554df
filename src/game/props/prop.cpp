/*
 * Carries a prop from creation to removal. Creation resolves a definition, fills the state, builds
 * the visual and the physics body, hangs the node under the world root and then announces it to
 * the game, its behaviour and the network. From then on the body decides where the prop is, and
 * the node's transform is a copy of it. Interaction passes through ownership and hanging before it
 * reaches the item's behaviour and finally the hands. Removal takes the prop out of the lists and
 * collisions at once, while node and body are freed later.
 */
#include "game/props/prop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/props/item_hooks.h"
#include "game/props/mesh_build.h"

namespace game {

using engine::json;
namespace phys = engine::physics;

// Keeps the node's life token beside the pointer, so that a lookup can tell whether the node still
// exists. Adding an id again replaces its entry.
void MapBodyRegistry::add_body(phys::BodyId id, engine::Node& node) {
    _nodes[uint32_t(id)] = {&node, node.life()};
}

void MapBodyRegistry::remove_body(phys::BodyId id) {
    _nodes.erase(uint32_t(id));
}

// Null for an unknown id and also for a node that has died with its entry still listed, so callers
// never get a dangling pointer.
engine::Node* MapBodyRegistry::node_of(phys::BodyId id) const {
    auto it = _nodes.find(uint32_t(id));
    if (it == _nodes.end()) return nullptr;
    auto life = it->second.second.lock();
    return (life && *life) ? it->second.first : nullptr;
}

double PropEnv::wall_now() const {
    if (wall_clock) return wall_clock();
    using namespace std::chrono;
    // The steady clock counts from an arbitrary start and never runs back, so only differences
    // between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A player set on the environment wins over the one in the game's slot. The result may be null.
PropPlayer* PropEnv::find_player() const {
    if (player) return player;
    return game.get<PropPlayer>(Slot::player);
}

engine::Node* PropEnv::root() const {
    if (world_root) return world_root;
    return dynamic_cast<engine::Node*>(game.ref(Slot::world_root));
}

Prop* Prop::spawn(PropEnv& env, const std::string& id, const glm::vec3& pos,
                  const PropSpawnOpts& opts) {
    ItemDefRef def = ItemDefs::require_def(env.defs, env.files, id);
    if (!def) return nullptr;
    return create(env, def, pos, opts);
}

Prop* Prop::spawn_from_item(PropEnv& env, const ItemRecord& item, const glm::vec3& pos,
                            const PropSpawnOpts& opts) {
    PropSpawnOpts o = opts;
    // The item's own state replaces any state in the options. A state that is no object becomes an
    // empty one, so _setup fills it with initial values.
    o.state = item.state.is_object() ? item.state : json::object();
    return spawn(env, item.def_id, pos, o);
}

Prop* Prop::create(PropEnv& env, ItemDefRef def, const glm::vec3& pos, const PropSpawnOpts& opts) {
    if (!def || def->empty()) {
        log_error("props", "prop without a definition");
        return nullptr;
    }
    engine::Node* root = env.root();
    if (!root) {
        log_error("props", "no world root for '%s'", def->id.c_str());
        return nullptr;
    }
    // Owned here until the root takes it over; raw stays valid because add_child moves the
    // ownership, not the object.
    std::unique_ptr<Prop> p(new Prop(env, std::move(def)));
    Prop* raw = p.get();
    raw->_setup(pos, opts);
    root->add_child(std::move(p));
    // The body was placed in _setup, but the node has had no transform yet.
    raw->_sync_node();
    // Listed, given its behaviour, then registered with the network, in this order.
    env.game.add_prop(*raw);
    // From here on _unregister has something to undo.
    raw->_registered = true;
    ItemHooks::on_spawn(*raw);
    env.net.register_prop(*raw);
    return raw;
}

Prop::Prop(PropEnv& env, ItemDefRef def)
    : engine::Node3D("Prop"), _env(env), _def(std::move(def)) {}

// Covers props destroyed without remove(), for example together with the world root; after
// remove() the first call does nothing. The registry entry goes before the body it names.
Prop::~Prop() {
    _unregister();
    if (_body != phys::BodyId::none) {
        if (_env.bodies) _env.bodies->remove_body(_body);
        _env.physics.remove_body(_body);
    }
}

void Prop::_unregister() {
    if (!_registered) return;
    // Cleared first, so a nested call returns at once and the prop leaves the lists only once.
    _registered = false;
    _env.game.remove_prop(*this);
    _env.net.unregister_prop(*this);
}

void Prop::_release_from_hands() {
    PropPlayer* pl = _env.find_player();
    if (pl && pl->held() == static_cast<CarryProp*>(this)) pl->release_held(false);
}

void Prop::_setup(const glm::vec3& pos, const PropSpawnOpts& opts) {
    // Raised before use, so no two props of this environment share a number. With a counter of 12,
    // a sofa gets the pid "sofa#12" and the node name "sofa_12".
    ++_env.prop_uid;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s#%d", _def->id.c_str(), _env.prop_uid);
    pid = buf;
    std::string node_name = pid;
    std::replace(node_name.begin(), node_name.end(), '#', '_');
    set_name(node_name);

    // A given state may come from a spawn list, a pocket or a peer: its known keys are
    // checked, the missing ones take their initial values.
    if (opts.state && !opts.state->is_null())
        state = ItemHooks::clean_state(*_def, *opts.state);
    else
        state = ItemHooks::init_state(*_def);
    // Applied after the state is settled, so for such buckets the order's colour overrides a
    // colour brought in by the given state.
    if (_def->paint_color == BucketColor::ordered) state["color"] = _env.game.order.color;
    if (_def->paint_color == BucketColor::wrong) state["color"] = _env.game.order.wrong;

    _load_visual(opts);

    glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    // A basis wins over a quaternion, and that over a yaw; with none of them the prop stands
    // unrotated.
    if (opts.basis)
        rot = glm::quat_cast(*opts.basis);
    else if (opts.quat)
        rot = glm::normalize(*opts.quat);
    else if (opts.yaw)
        rot = glm::angleAxis(*opts.yaw, glm::vec3(0, 1, 0));
    _build_colliders(pos, rot, opts);

    // Health always starts from the definition; a state passed in does not carry it.
    hp = _def->initial_hp();
    spawn_t = _env.game.time;
}

void Prop::_load_visual(const PropSpawnOpts& opts) {
    std::unique_ptr<engine::Node3D> vis;
    if (opts.group) {
        // Adopts an existing node instead of loading a model. The parent gives up ownership as a
        // plain Node pointer, so it is released there and taken over under the Node3D type; both
        // name the same object.
        if (engine::Node* parent = opts.group->parent()) {
            std::unique_ptr<engine::Node> taken = parent->detach_child(opts.group);
            if (taken) {
                taken.release();
                vis.reset(opts.group);
            }
        } else {
            log_warn("props", "an adopted visual must have a parent; loading the model instead");
        }
        // The old placement is dropped, so the visual sits at the prop's origin.
        if (vis) vis->set_transform(glm::mat4(1.0f));
    }
    if (!vis) {
        // Only ids of the definitions table name a model file (a door leaf, for one, has
        // none), and only safe relative paths are tried.
        const std::string& id = _def->id;
        engine::assets::ModelAssetRef asset;
        bool defined = _env.defs.defs.count(id) > 0;
        std::string rel = "assets/props/" + id + ".glb";
        if (defined && engine::is_safe_relative_path(rel)) {
            // Each id is looked up on disk once; later props share the loaded asset. An empty
            // entry is kept as well and leads straight to the box.
            auto it = _env.models.models.find(id);
            if (it == _env.models.models.end()) {
                if (_env.files.game_file_exists(rel))
                    asset = engine::assets::load_model(_env.files.game_path(rel));
                else  // remembered below: one line per item
                    log_warn("props", "no model file '%s': a box stands in", rel.c_str());
                it = _env.models.models.emplace(id, asset).first;
            }
            asset = it->second;
        }
        if (asset) vis = engine::assets::instantiate_model(*asset);
    }
    if (vis) {
        vis->set_name("group");
        group = add_child(std::move(vis));
    } else {
        _build_box_visual();
    }
    // Runs last because meshes() walks the group that was attached just above.
    for (auto* m : meshes()) m->set_cast_shadow(_def->cast_shadow);
}

void Prop::_build_box_visual() {
    MeshBuild b;
    // The builder stores only the name "white", so the mesh passes through Mats::meshes before a
    // node shows it.
    b.box(_def->size_or(glm::vec3(0.4f)), {}, "white");
    auto mesh = std::make_shared<engine::render::MeshData>(b.take(_def->id));
    Mats::meshes(_env.mats, *mesh);
    auto g = std::make_unique<engine::Node3D>("group");
    g->make_child<engine::assets::ModelNode>("box", mesh);
    group = add_child(std::move(g));
}

void Prop::_build_colliders(const glm::vec3& pos, const glm::quat& rot, const PropSpawnOpts& opts) {
    phys::BodyDesc d;
    d.motion = phys::Motion::dynamic;
    d.transform = {pos, rot};
    // Keeps a dynamic body from having zero or negative mass.
    d.mass = std::max(0.01f, _def->mass);
    float total = 0.0f;
    glm::vec3 weighted(0.0f);
    for (const ItemCollider& c : _def->colliders) {
        phys::Transform local{c.o, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        if (c.rot) local.rotation = MeshBuild::euler(c.rot->x, c.rot->y, c.rot->z);
        phys::ShapeDesc s;
        if (c.is_ball())
            s = phys::ShapeDesc::sphere(c.r, local);
        else if (c.is_cylinder())
            s = phys::ShapeDesc::cylinder(c.r, c.hh, local);
        else if (c.is_capsule())
            s = phys::ShapeDesc::capsule(c.r, c.hh, local);
        else
            s = phys::ShapeDesc::box(c.h, local);
        d.shapes.push_back(s);
        // Weighs each collider's offset by its volume, as if the item were equally dense
        // throughout. Volumes 3 and 1 at heights 0 and 0.4 put the centre at 0.4 / 4 = 0.1.
        float v = c.volume();
        total += v;
        weighted += c.o * v;
    }
    if (d.shapes.empty()) {
        // A definition without colliders still needs a body: its outer box.
        d.shapes.push_back(phys::ShapeDesc::box(_def->size_or(glm::vec3(0.4f)) * 0.5f));
        log_warn("props", "'%s' has no colliders; using its size", _def->id.c_str());
    }
    glm::vec3 com(0.0f);
    if (total > 0.0f) {
        glm::vec3 mean = weighted / total;
        // An offset of 5 mm or less counts as centred, which also spares the second placement
        // further down.
        if (glm::length(mean) > 0.005f) com = mean;
    }
    d.center_of_mass = com;
    auto g = Phys::group("prop");
    d.layer = g->layer;
    d.mask = g->mask;
    d.settings.friction = _def->friction;
    d.settings.restitution = _def->restitution;
    d.settings.linear_damping = _def->lin_damp;
    d.settings.angular_damping = _def->ang_damp;
    d.settings.ccd = _def->effective_ccd();
    d.max_contacts = MAX_CONTACTS;
    if (opts.velocity) d.linear_velocity = *opts.velocity;
    // The body points back at this prop, so it must not outlive it; the destructor removes it.
    d.user_ptr = this;
    _body = _env.physics.add_body(d);
    // The prop lives on without a body: pos() and upright() then read the node, and frozen()
    // reports true.
    if (_body == phys::BodyId::none) {
        log_error("props", "no body for '%s'", _def->id.c_str());
        return;
    }
    // The engine places a new body's centre of mass, not its origin, at the given
    // transform when the centre is offset: put the origin where it belongs.
    if (com != glm::vec3(0.0f)) _env.physics.set_transform(_body, d.transform);
    if (_env.bodies) _env.bodies->add_body(_body, *this);
}

void Prop::_sync_node() {
    if (_body == phys::BodyId::none) return;
    phys::Transform xf = _env.physics.transform(_body);
    // Props live directly under the world root, whose frame is the world's.
    set_position(xf.position);
    set_rotation(xf.rotation);
}

// Moves the body first and copies the result to the node at once, so both agree without waiting
// for a later sync.
void Prop::place(const glm::vec3& position, const glm::quat& rotation) {
    _env.physics.set_transform(_body, {position, rotation});
    _sync_node();
}

// Read from the physics, since the node only catches up when _sync_node runs.
glm::vec3 Prop::pos() const {
    if (_body == phys::BodyId::none) return position();
    return _env.physics.transform(_body).position;
}

std::optional<std::string> Prop::room() const {
    auto r = L::room_at_v(pos());
    if (!r) return std::nullopt;
    return std::string(*r);
}

// The balcony is a room of its own but does not count as inside; neither does a place outside
// every room.
bool Prop::in_apartment() const {
    auto r = room();
    return r && *r != "balcony";
}

// The height of the prop's own up axis in the world: 1 standing, 0.5 tilted by 60 degrees, 0 on
// its side, -1 upside down.
float Prop::upright() const {
    glm::quat q = _body == phys::BodyId::none ? rotation() : _env.physics.transform(_body).rotation;
    return (q * glm::vec3(0, 1, 0)).y;
}

bool Prop::frozen() const {
    return _body == phys::BodyId::none || _env.physics.motion(_body) != phys::Motion::dynamic;
}

glm::vec3 Prop::velocity() const {
    return _env.physics.linear_velocity(_body);
}

void Prop::set_velocity(const glm::vec3& v) {
    _env.physics.set_linear_velocity(_body, v);
}

std::string Prop::display_name() const {
    return ItemHooks::item_name(*this);
}

// The counterpart of spawn_from_item. Only the definition id and the state travel; health, cracks
// and the broken flag do not, so whatever must survive a pocket belongs in the state.
ItemRecord Prop::to_item() const {
    ItemRecord r;
    r.def_id = _def->id;
    r.state = state.is_object() ? state : json::object();
    return r;
}

void Prop::remove() {
    if (removed) return;
    // The hands let go while the prop is still listed. The flag set next turns any further
    // remove(), even one made from the hooks below, into a no-op.
    _release_from_hands();
    removed = true;
    _unregister();
    ItemHooks::on_remove(*this);
    // Out of every collision at once; the body itself goes with the node after the frame.
    _env.physics.set_collision(_body, 0, 0);
    queue_free();
}

// %g drops trailing zeros and float noise: 2.0 gives "2", and a float 0.35 widened to double still
// gives "0.35".
static std::string plain_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::vector<PromptEntry> Prop::get_prompt() {
    // Hanging comes before all else, then the item's own prompt. The general text with name and
    // weight is the last resort, and a destroyed prop that is not kept gets no prompt.
    if (hung_on.get()) return {{"E", _env.game.t("prompt.takeDown")}};
    auto own = ItemHooks::get_prompt(*this);
    if (!own.empty()) return own;
    if (destroyed() && !_def->keep_broken) return {};
    std::string verb = _env.game.t(_def->is_drag() ? "prompt.drag" : "prompt.take");
    std::string tail = cracked ? " · " + _env.game.t("ui.cracked") : std::string();
    std::string text = verb + ": " + display_name() + " · " + plain_number(_def->mass) + " " +
                       _env.game.t("ui.kg") + tail;
    return {{"E", text}};
}

bool Prop::interact(const std::string& kind) {
    Net& net = _env.net;
    // On a peer that does not own the prop, owner actions are sent away and count as handled,
    // though their effect comes later. Using a hung prop asks for ownership with the wish to take
    // it down. Anything else carries on below as in single play.
    if (net.mp() && !net.owns(this)) {
        if (ItemHooks::is_owner_action(*this, kind)) {
            net.send_owner(this, "int", {Var(kind)});
            return true;
        }
        if (kind == "use" && hung_on.get()) {
            net.request_claim(this, {{"take_down", true}});
            return true;
        }
    }
    if (engine::Object* hook = hung_on.get()) {
        // While it hangs, a prop answers only "use"; its behaviour and the pick-up are not
        // reached.
        if (kind != "use") return false;
        net.bcast_unhang(hook, this);
        if (auto* h = dynamic_cast<PropHanger*>(hook)) return h->take_down(*this);
        return false;
    }
    // The behaviour has first say. True ends it, as with a mounted TV; false leaves "use" to the
    // hands.
    if (ItemHooks::interact(*this, kind)) return true;
    if (kind == "use") {
        PropPlayer* pl = _env.find_player();
        return pl && pl->try_pick_up(this);
    }
    return false;
}

// Goes straight to the behaviour, without the ownership check, the hanging or the pick-up of
// interact().
bool Prop::item_interact(const std::string& kind) {
    return ItemHooks::interact(*this, kind);
}

void Prop::owner_push(const glm::vec3& impulse, const glm::vec3& offset) {
    // Also stops a prop without a body, since frozen() is true for it.
    if (frozen()) return;
    _env.physics.apply_impulse(_body, impulse, offset);
    // Extends the time but never shortens it: at time 10 it becomes 10.5, while a value of 12
    // stays.
    safe_until = std::max(safe_until, _env.game.time + 0.5);
}

std::vector<engine::assets::ModelNode*> Prop::meshes() const {
    std::vector<engine::assets::ModelNode*> out;
    if (!group) return out;
    std::vector<engine::Node*> stack{group};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n)) out.push_back(m);
        // Pushed last to first, so the stack yields them in tree order: a node, its descendants,
        // then its next sibling. mesh_by_mat relies on this order for its first match.
        for (size_t i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
    }
    return out;
}

engine::assets::ModelNode* Prop::mesh_by_mat(const std::string& material) const {
    for (auto* m : meshes()) {
        if (!m->mesh()) continue;
        for (const auto& s : m->mesh()->surfaces) {
            // A surface matches by its resolved material's name or by the name it was built with,
            // so the lookup works before and after materials are assigned.
            const std::string& name = s.material ? s.material->name : s.material_name;
            if (name == material || s.material_name == material) return m;
        }
    }
    return nullptr;
}

// Builds the key from the owner's address, so it is unique among living objects but means
// something only in this process and while the owner lives.
std::string npc_hit_meta(const engine::Object* owner) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "npc_hit_%llu",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
    return buf;
}

}  // namespace game
