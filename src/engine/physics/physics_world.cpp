/*
 * Implements the calls that create, change and query bodies and areas: look up a record by id,
 * reject unusable input, change the record, then carry the change over to its Bullet body. A new
 * body goes from description through add_shape_entry and adopt to rebuild, which gives it its real
 * collision shape. Kinematic targets take a slower path: they wait in pending_targets until step
 * applies them, runs Bullet and then gathers contacts. Calls that alter the layout raise
 * layout_rev, which callers can compare along with has_moving_bodies to learn whether a region may
 * have changed.
 */
#include "engine/physics/physics_world.h"

#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::physics {

using detail::BodyRec;
using detail::ShapeEntry;
using detail::to_bt;
using detail::to_glm;

namespace {

float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// The finite test has to come before the clamp: std::max(0.0f, NaN) gives 0, so a NaN friction
// would end as 0 and not as the 0.5 fallback, and infinity would pass through. Finite values are
// only clamped: friction -2 becomes 0, friction 3 stays 3, restitution 1.7 becomes 1.
BodySettings sanitize(const BodySettings& in) {
    BodySettings s = in;
    s.friction = std::max(0.0f, finite_or(s.friction, 0.5f));
    s.restitution = std::clamp(finite_or(s.restitution, 0.0f), 0.0f, 1.0f);
    s.linear_damping = std::max(0.0f, finite_or(s.linear_damping, 0.0f));
    s.angular_damping = std::max(0.0f, finite_or(s.angular_damping, 0.0f));
    s.gravity_scale = finite_or(s.gravity_scale, 1.0f);
    s.sleep_linear = std::max(0.0f, finite_or(s.sleep_linear, 0.1f));
    s.sleep_angular = std::max(0.0f, finite_or(s.sleep_angular, 0.1f));
    // One bad component replaces the whole vector, so the good ones are lost too.
    if (!detail::is_finite(s.angular_factor)) s.angular_factor = glm::vec3(1.0f);
    return s;
}

// Only the rotation is rescaled, so a quaternion that has drifted from unit length does not
// distort later products. For instance w=2, x=y=z=0 becomes w=1; GLM turns a zero quaternion into
// the identity.
Transform normalized(const Transform& t) {
    return {t.position, glm::normalize(t.rotation)};
}

// contacts() returns a reference, so an unknown id needs an empty list that outlives the call.
const std::vector<ContactReport> NO_CONTACTS;

// Appends only after the shape exists, so a false result leaves the record and its shape indices
// as they were. The mesh data and the shape that points to it are both held by pointer in one
// entry, so they stay valid when the vector grows and moves its entries.
bool add_shape_entry(BodyRec& r, const ShapeDesc& d) {
    // Areas are Motion::fixed as well, so the motion test alone would let them through. Both
    // motion and area must be set on the record before its shapes are added.
    if (d.type == ShapeType::triangle_mesh && (r.motion != Motion::fixed || r.area)) {
        log_warn("physics", "triangle mesh refused: only fixed bodies may hold one");
        return false;
    }
    ShapeEntry e;
    e.type = d.type;
    e.local = normalized(d.local);
    e.shape = detail::make_shape(d, e.mesh, e.volume);
    if (!e.shape) return false;
    r.shapes.push_back(std::move(e));
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(const WorldConfig& config)
    : _impl(std::make_unique<detail::WorldImpl>(config)) {}

// Defined here because deleting the implementation needs the complete WorldImpl, which the public
// header only forward declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(double dt) {
    // Written as a negated comparison because any comparison with NaN is false, so NaN is rejected
    // too. A rejected call leaves the step count and the last step's contacts in place.
    if (!(dt > 0.0) || !std::isfinite(dt)) return;
    auto& w = *_impl;
    for (BodyId id : w.pending_targets) {
        BodyRec* r = w.find(id);
        // Entries can be stale: the body may have been removed, or a teleport may have cancelled
        // its target. A teleport followed by a new target lists the id twice; the first entry
        // clears has_target and the second is skipped here.
        if (!r || !r->has_target) continue;
        // Only the world transform moves: Bullet derives the velocity from the last one.
        // A move of a few rounding steps (a character standing still) is no move: the
        // body may sleep, and its box is refreshed here since the step skips it.
        if (detail::moves_apart(r->body->getWorldTransform(), r->target)) w.mark_moved(*r);
        r->body->setWorldTransform(r->target);
        r->has_target = false;
        if (!r->moved && r->in_world) w.world->updateSingleAabb(r->body.get());
    }
    w.pending_targets.clear();
    w.settle_kinematics();
    // Zero substeps selects Bullet's variable-step mode: it advances by dt in a single step and
    // carries no leftover time into the next call.
    w.world->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    ++w.steps;
    w.settle_resting(static_cast<float>(dt));
    w.collect_contacts();
}

uint64_t PhysicsWorld::step_count() const {
    return _impl->steps;
}

uint64_t PhysicsWorld::layout_revision() const {
    return _impl->layout_rev;
}

namespace {

// Stops at the first body in the box, met by the mask, that may move: kinematic, or dynamic
// and awake.
struct MovingInBox : public btBroadphaseAabbCallback {
    uint32_t mask;
    BodyId exclude;
    bool found = false;

    MovingInBox(uint32_t m, BodyId ex) : mask(m), exclude(ex) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const detail::BodyRec* r = detail::WorldImpl::rec_of(o);
        // The query mask is compared with the body's layer alone; the body's own mask plays no
        // part. Layer 4 is met by mask 5 (4 & 5 = 4) but not by mask 3 (4 & 3 = 0). Returning true
        // asks for the next proxy.
        if (!r || r->area || r->id == exclude || (r->layer & mask) == 0) return true;
        if (r->motion == Motion::kinematic ||
            (r->motion == Motion::dynamic && o->getActivationState() != ISLAND_SLEEPING))
            found = true;
        return !found;
    }
};

}  // namespace

bool PhysicsWorld::has_moving_bodies(const glm::vec3& lo, const glm::vec3& hi, uint32_t mask,
                                     BodyId exclude) const {
    // An unusable box gets the cautious answer, so a caller does not take the region for still.
    if (!detail::is_finite(lo) || !detail::is_finite(hi)) return true;
    MovingInBox cb(mask, exclude);
    // The broadphase compares bounding boxes, so a body can be found although its actual shape
    // does not reach into the box.
    _impl->world->getBroadphase()->aabbTest(to_bt(lo), to_bt(hi), cb);
    return cb.found;
}

glm::vec3 PhysicsWorld::gravity() const {
    return to_glm(_impl->world->getGravity());
}

void PhysicsWorld::set_gravity(const glm::vec3& g) {
    if (!detail::is_finite(g)) return;
    // The world call comes first because Bullet may write the unscaled vector into active bodies;
    // the loop then sets the scaled one, also on sleeping bodies. With g = (0, -10, 0) and a
    // gravity_scale of 0.5 the body gets (0, -5, 0). Nothing is woken here.
    _impl->world->setGravity(to_bt(g));
    for (auto& r : _impl->bodies)
        if (r && r->motion == Motion::dynamic && !r->area)
            r->body->setGravity(to_bt(g * r->settings.gravity_scale));
}

// Hashes raw bytes in a fixed order, so two states match only when they are bit-identical: 0.0 and
// -0.0 give different hashes. It suits checks of determinism, not of closeness.
uint64_t PhysicsWorld::state_hash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    for (const auto& r : _impl->bodies) {
        // Removed bodies leave null slots, since ids are never reused.
        if (!r) continue;
        auto key = static_cast<uint32_t>(r->id);
        mix(&key, sizeof(key));
        int m = static_cast<int>(r->motion);
        mix(&m, sizeof(m));
        const btTransform& t = r->body->getWorldTransform();
        btQuaternion q = t.getRotation();
        // A plain float array has no padding, so no undefined bytes enter the hash.
        float v[13] = {t.getOrigin().x(),
                       t.getOrigin().y(),
                       t.getOrigin().z(),
                       q.x(),
                       q.y(),
                       q.z(),
                       q.w(),
                       r->body->getLinearVelocity().x(),
                       r->body->getLinearVelocity().y(),
                       r->body->getLinearVelocity().z(),
                       r->body->getAngularVelocity().x(),
                       r->body->getAngularVelocity().y(),
                       r->body->getAngularVelocity().z()};
        mix(v, sizeof(v));
    }
    return h;
}

int PhysicsWorld::body_count() const {
    return _impl->body_count;
}

// Bullet needs a shape to construct a body, so the empty compound stands in until the caller runs
// rebuild. The centre of mass must already be set, because body_frame reads the record to place
// the body.
BodyRec& detail::WorldImpl::adopt(std::unique_ptr<BodyRec> r, const Transform& origin) {
    r->empty = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, r->empty.get());
    r->body = std::make_unique<btRigidBody>(ci);
    // The record lives on the heap and only its owning pointer moves, so this address stays valid
    // after insert and rec_of can lead from a Bullet object back to it.
    r->body->setUserPointer(r.get());
    // Bullet's body frame sits at the centre of mass: place it so that the body's origin,
    // not its centre, lands on the given transform (the rebuild that follows reads it back so).
    r->body->setWorldTransform(body_frame(*r, origin));
    r->id = static_cast<BodyId>(next_body++);
    BodyRec& rec = *r;
    insert(std::move(r));
    return rec;
}

BodyId PhysicsWorld::add_body(const BodyDesc& d) {
    // Raised before the checks, here and in the other layout calls, so a refused or unchanged
    // request counts as well. That costs a caller at most a needless refresh.
    ++_impl->layout_rev;
    auto& w = *_impl;
    if (!detail::is_finite(d.transform) || !detail::is_finite(d.linear_velocity) ||
        !detail::is_finite(d.angular_velocity)) {
        log_warn("physics", "body refused: bad transform or velocity");
        return BodyId::none;
    }
    auto r = std::make_unique<BodyRec>();
    r->motion = d.motion;
    // Bullet treats zero mass as immovable, hence the floor: 0 or -5 becomes 0.001, while NaN
    // becomes 1.
    r->mass = std::max(0.001f, finite_or(d.mass, 1.0f));
    if (d.center_of_mass && detail::is_finite(*d.center_of_mass)) {
        r->auto_com = false;
        r->com = *d.center_of_mass;
    }
    r->layer = d.layer;
    r->mask = d.mask;
    r->settings = sanitize(d.settings);
    r->user_id = d.user_id;
    r->user_ptr = d.user_ptr;
    r->max_contacts = std::max(0, d.max_contacts);
    // Refused shapes are dropped and the rest close up: if the second of three is refused, the
    // third gets index 1.
    for (const ShapeDesc& s : d.shapes) add_shape_entry(*r, s);
    // An empty list is accepted, and shapes can follow through add_shape. Refusal happens before
    // adopt, so no id is used up.
    if (!d.shapes.empty() && r->shapes.empty()) {
        log_warn("physics", "body refused: none of its %zu shapes is usable", d.shapes.size());
        return BodyId::none;
    }
    BodyRec& rec = w.adopt(std::move(r), normalized(d.transform));
    w.rebuild(rec, rec.motion == Motion::dynamic);
    // A velocity described for a fixed or kinematic body is dropped.
    if (rec.motion == Motion::dynamic) {
        rec.body->setLinearVelocity(to_bt(d.linear_velocity));
        rec.body->setAngularVelocity(to_bt(d.angular_velocity));
    }
    return rec.id;
}

BodyId PhysicsWorld::add_area(const AreaDesc& d) {
    ++_impl->layout_rev;
    auto& w = *_impl;
    if (!detail::is_finite(d.transform)) {
        log_warn("physics", "area refused: bad transform");
        return BodyId::none;
    }
    auto r = std::make_unique<BodyRec>();
    // Set before the shapes are added, so that add_shape_entry refuses triangle meshes.
    r->area = true;
    r->motion = Motion::fixed;
    r->layer = d.layer;
    r->mask = d.mask;
    r->user_id = d.user_id;
    r->user_ptr = d.user_ptr;
    for (const ShapeDesc& s : d.shapes) add_shape_entry(*r, s);
    if (!d.shapes.empty() && r->shapes.empty()) {
        log_warn("physics", "area refused: no usable shape");
        return BodyId::none;
    }
    BodyRec& rec = w.adopt(std::move(r), normalized(d.transform));
    // Ids only grow, so appending keeps this list in id order.
    w.areas.push_back(rec.id);
    w.rebuild(rec, false);
    return rec.id;
}

void PhysicsWorld::remove_body(BodyId id) {
    ++_impl->layout_rev;
    auto& w = *_impl;
    BodyRec* r = w.find(id);
    if (!r) return;
    // The loop walks a copy, so it does not depend on what remove_joint does to the record's own
    // list.
    std::vector<JointId> joints = r->joints;
    for (JointId j : joints) w.remove_joint(j);
    // The body must leave the Bullet world before the record is destroyed, or the world would keep
    // a dangling pointer.
    w.remove_from_world(*r);
    std::erase(w.touched_reports, id);
    if (r->area) std::erase(w.areas, id);
    // The slot is emptied and not erased, because the other bodies are found by their position in
    // this vector.
    w.bodies[static_cast<size_t>(id)].reset();
    --w.body_count;
}

bool PhysicsWorld::has_body(BodyId id) const {
    return _impl->find(id) != nullptr;
}

bool PhysicsWorld::is_area(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r && r->area;
}

int PhysicsWorld::add_shape(BodyId id, const ShapeDesc& shape) {
    ++_impl->layout_rev;
    auto& w = *_impl;
    BodyRec* r = w.find(id);
    if (!r) return -1;
    if (!add_shape_entry(*r, shape)) return -1;
    int index = static_cast<int>(r->shapes.size()) - 1;
    // True when the compound is in use: no single shape stands in for it and it already has
    // children.
    bool uses_compound = r->single_shape < 0 && !r->child_shape.empty();
    if (r->motion != Motion::dynamic && uses_compound) {
        // Static and kinematic bodies keep their frame: append without rebuilding, so a
        // world of thousands of shapes loads in linear time.
        Transform to_com{-r->com, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        // Children are placed relative to the centre of mass: a local x of 1 with com x of 0.25
        // gives 0.75. The new child goes last, matching the push_back below: with shape 1 of 0 to
        // 3 disabled, child_shape is {0, 2, 3} and shape 4 becomes child 3.
        r->compound->addChildShape(to_bt(to_com * r->shapes[index].local),
                                   r->shapes[index].shape.get());
        r->child_shape.push_back(index);
        if (r->in_world) w.world->updateSingleAabb(r->body.get());
    } else {
        // A dynamic body may get a new centre of mass from the added shape, which would shift the
        // existing children, so appending is not enough.
        w.rebuild(*r, r->motion == Motion::dynamic);
    }
    return index;
}

int PhysicsWorld::shape_count(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? static_cast<int>(r->shapes.size()) : 0;
}

void PhysicsWorld::set_shape_enabled(BodyId id, int shape, bool enabled) {
    ++_impl->layout_rev;
    BodyRec* r = _impl->find(id);
    if (!r || shape < 0 || shape >= static_cast<int>(r->shapes.size())) return;
    if (r->shapes[shape].enabled == enabled) return;
    r->shapes[shape].enabled = enabled;
    // Unlike add_shape, this asks for no new centre of mass, even on a dynamic body.
    _impl->rebuild(*r, false);
}

bool PhysicsWorld::is_shape_enabled(BodyId id, int shape) const {
    const BodyRec* r = _impl->find(id);
    if (!r || shape < 0 || shape >= static_cast<int>(r->shapes.size())) return false;
    return r->shapes[shape].enabled;
}

Transform PhysicsWorld::transform(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? _impl->origin_of(*r) : Transform{};
}

void PhysicsWorld::set_transform(BodyId id, const Transform& xf) {
    ++_impl->layout_rev;
    BodyRec* r = _impl->find(id);
    if (!r) return;
    if (!detail::is_finite(xf)) {
        log_warn("physics", "set_transform: bad transform ignored");
        return;
    }
    btTransform f = _impl->body_frame(*r, normalized(xf));
    r->body->setWorldTransform(f);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // setting both leaves no gap. Moving only the world transform by 0.1 m in a 1/60 s step would
    // imply 6 m/s.
    r->body->setInterpolationWorldTransform(f);
    // Cancels a waiting target, which would otherwise override the teleport at the next step.
    r->has_target = false;
    if (r->in_world) {
        _impl->world->updateSingleAabb(r->body.get());
        if (r->motion == Motion::dynamic) r->body->activate(true);
    }
    _impl->mark_moved(*r);
}

// The kinematic path leaves layout_rev alone, since has_moving_bodies reports a kinematic body
// whether or not it moves.
void PhysicsWorld::set_kinematic_target(BodyId id, const Transform& xf) {
    BodyRec* r = _impl->find(id);
    if (!r) return;
    if (r->motion != Motion::kinematic) {
        set_transform(id, xf);
        return;
    }
    if (!detail::is_finite(xf)) {
        // Asked again every step by whoever computed it: one line per body.
        if (!r->warned_bad_target)
            log_warn("physics", "set_kinematic_target: bad transform for body %u ignored",
                     unsigned(id));
        r->warned_bad_target = true;
        return;
    }
    r->target = _impl->body_frame(*r, normalized(xf));
    // Repeated calls before a step replace the target without listing the id again, so the last
    // one wins.
    if (!r->has_target) _impl->pending_targets.push_back(id);
    r->has_target = true;
}

Motion PhysicsWorld::motion(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->motion : Motion::fixed;
}

void PhysicsWorld::set_motion(BodyId id, Motion motion) {
    ++_impl->layout_rev;
    BodyRec* r = _impl->find(id);
    if (!r || r->area || r->motion == motion) return;
    // Checked before anything is changed, so a refusal leaves the body exactly as it was.
    if (motion == Motion::dynamic)
        for (const ShapeEntry& s : r->shapes)
            if (s.type == ShapeType::triangle_mesh) {
                log_warn("physics", "a body with a triangle mesh cannot become dynamic");
                return;
            }
    // Only a kinematic body can hold a target. It is applied now because step does not look at the
    // motion and would later move a body that is no longer kinematic.
    if (r->has_target) {
        r->body->setWorldTransform(r->target);
        r->has_target = false;
    }
    // Assigned before the rebuild, which receives the record and not the old motion.
    r->motion = motion;
    _impl->rebuild(*r, motion == Motion::dynamic);
    if (motion == Motion::dynamic) r->body->activate(true);
}

uint32_t PhysicsWorld::layer(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->layer : 0;
}

uint32_t PhysicsWorld::mask(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->mask : 0;
}

void PhysicsWorld::set_collision(BodyId id, uint32_t layer, uint32_t mask) {
    ++_impl->layout_rev;
    BodyRec* r = _impl->find(id);
    if (!r || (r->layer == layer && r->mask == mask)) return;
    r->layer = layer;
    r->mask = mask;
    // Re-adding refreshes the broadphase pairs under the new filter.
    if (r->in_world) {
        _impl->remove_from_world(*r);
        _impl->add_to_world(*r);
    }
}

BodySettings PhysicsWorld::settings(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->settings : BodySettings{};
}

// Replaces the whole set; fields the caller leaves at their defaults are not merged with the
// current ones.
void PhysicsWorld::set_settings(BodyId id, const BodySettings& settings) {
    BodyRec* r = _impl->find(id);
    if (!r) return;
    r->settings = sanitize(settings);
    _impl->apply_settings(*r);
}

float PhysicsWorld::mass(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r && r->motion == Motion::dynamic && !r->area ? r->mass : 0.0f;
}

glm::vec3 PhysicsWorld::center_of_mass(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    // Bullet's body frame sits at the centre of mass, so its origin is the answer; transform()
    // goes through origin_of to undo that offset.
    return r ? to_glm(r->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

uint64_t PhysicsWorld::user_id(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->user_id : 0;
}

void* PhysicsWorld::user_ptr(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->user_ptr : nullptr;
}

glm::vec3 PhysicsWorld::linear_velocity(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? to_glm(r->body->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::angular_velocity(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? to_glm(r->body->getAngularVelocity()) : glm::vec3(0.0f);
}

// Gives v + w x (p - centre), in world axes. With v = (1, 0, 0), w = (0, 0, 2) and the point one
// unit up in y, the spin adds (-2, 0, 0) and the result is (-1, 0, 0).
glm::vec3 PhysicsWorld::velocity_at(BodyId id, const glm::vec3& p) const {
    const BodyRec* r = _impl->find(id);
    if (!r) return glm::vec3(0.0f);
    return to_glm(r->body->getVelocityInLocalPoint(to_bt(p) - r->body->getCenterOfMassPosition()));
}

void PhysicsWorld::set_linear_velocity(BodyId id, const glm::vec3& v) {
    BodyRec* r = _impl->find(id);
    if (!r || r->motion != Motion::dynamic || r->area || !detail::is_finite(v)) return;
    r->body->setLinearVelocity(to_bt(v));
    // A sleeping body is not integrated, so a non-zero velocity must wake it. Zero does not, which
    // lets a caller stop a body without disturbing its sleep.
    if (glm::dot(v, v) > 0.0f) r->body->activate(true);
}

void PhysicsWorld::set_angular_velocity(BodyId id, const glm::vec3& w) {
    BodyRec* r = _impl->find(id);
    if (!r || r->motion != Motion::dynamic || r->area || !detail::is_finite(w)) return;
    r->body->setAngularVelocity(to_bt(w));
    if (glm::dot(w, w) > 0.0f) r->body->activate(true);
}

// Changes the velocity at once, not at the next step. An offset also adds spin through offset x
// impulse: (0, 1, 0) with (4, 0, 0) gives (0, 0, -4).
void PhysicsWorld::apply_impulse(BodyId id, const glm::vec3& impulse, const glm::vec3& offset) {
    BodyRec* r = _impl->find(id);
    if (!r || r->motion != Motion::dynamic || r->area || !detail::is_finite(impulse) ||
        !detail::is_finite(offset))
        return;
    r->body->activate(true);
    r->body->applyImpulse(to_bt(impulse), to_bt(offset));
}

void PhysicsWorld::apply_force(BodyId id, const glm::vec3& force, const glm::vec3& offset) {
    BodyRec* r = _impl->find(id);
    if (!r || r->motion != Motion::dynamic || r->area || !detail::is_finite(force) ||
        !detail::is_finite(offset))
        return;
    r->body->activate(true);
    // Bullet sums forces until the step integrates and clears them, so several calls add up. A
    // force of 60 over 1/60 s equals an impulse of 1.
    r->body->applyForce(to_bt(force), to_bt(offset));
}

// A kinematic body put to sleep by settle_kinematics still reads as not sleeping here.
bool PhysicsWorld::is_sleeping(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r && r->motion == Motion::dynamic && r->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wake(BodyId id) {
    BodyRec* r = _impl->find(id);
    if (r && r->motion == Motion::dynamic) r->body->activate(true);
}

void PhysicsWorld::set_contact_reports(BodyId id, int max_contacts) {
    BodyRec* r = _impl->find(id);
    if (!r) return;
    r->max_contacts = std::max(0, max_contacts);
    // Lowering the limit trims reports already held, keeping the first ones: 8 reports with a
    // limit of 3 leave the first 3. Raising it adds nothing until contacts are next collected.
    if (static_cast<int>(r->contacts.size()) > r->max_contacts) r->contacts.resize(r->max_contacts);
}

// The reference points into the record, so it dies with the body and its contents change with the
// next step. Copy the list to keep it; overlapping_bodies returns a copy already.
const std::vector<ContactReport>& PhysicsWorld::contacts(BodyId id) const {
    const BodyRec* r = _impl->find(id);
    return r ? r->contacts : NO_CONTACTS;
}

const std::vector<AreaEvent>& PhysicsWorld::area_events() const {
    return _impl->area_events;
}

std::vector<BodyId> PhysicsWorld::overlapping_bodies(BodyId area) const {
    const BodyRec* r = _impl->find(area);
    return r && r->area ? r->overlapping : std::vector<BodyId>{};
}

}  // namespace engine::physics
