/*
 * Keeps Bullet's world in step with a table of body records indexed by id. Each record has an
 * origin and shapes placed around it, while its Bullet body sits at the centre of mass; rebuild()
 * translates between the two, chooses the collision shape, sets mass and flags, then adds the body
 * to the world. Layers and masks go in with the body and PairFilter reads them to decide which
 * pairs are tested. collect_contacts() reads the dispatcher's manifolds and turns them into
 * contact reports and area enter and leave events. Two settling passes, one for kinematic and one
 * for dynamic bodies, let still bodies sleep.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::physics::detail {

// True when the two poses differ by more than rounding noise. The first limit is compared with a
// squared length, so 1e-10 stands for a distance of 1e-5; rotation is compared entry by entry on
// the basis matrices.
bool moves_apart(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return true;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (std::abs(a.getBasis()[i][k] - b.getBasis()[i][k]) > 1e-6f) return true;
    return false;
}

// Maps the child index of the body's collision shape back to an index in its shape list. Disabled
// shapes are left out of the compound, so the two can differ: with shapes 0, 1, 2 and 1 disabled,
// child_shape is {0, 2} and child 1 means shape 2. A body that uses one shape directly has no
// children, so the index is ignored there. Gives -1 when nothing matches.
int BodyRec::shape_of_child(int child) const {
    if (single_shape >= 0) return single_shape;
    if (child >= 0 && child < static_cast<int>(child_shape.size())) return child_shape[child];
    return -1;
}

// Decides whether Bullet should test a pair at all; a pair refused here gets no manifold and so
// never reaches collect_contacts().
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const BodyRec* a = WorldImpl::rec_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const BodyRec* b = WorldImpl::rec_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->area && b->area) return false;
    // An area watches the layers on its mask; other bodies do not see it.
    if (a->area) return (a->mask & b->layer) != 0;
    if (b->area) return (b->mask & a->layer) != 0;
    // Two bodies that are both fixed or kinematic cannot push each other, so testing them would be
    // wasted work. Areas must be handled before this line, or a fixed area would miss kinematic
    // bodies.
    if (a->motion != Motion::dynamic && b->motion != Motion::dynamic) return false;
    bool ab = (a->mask & b->layer) != 0;
    bool ba = (b->mask & a->layer) != 0;
    // If a's mask includes b's layer but b's mask lacks a's, ab is true and ba false: the pair
    // collides under PairRule::either and is ignored otherwise.
    return rule == PairRule::either ? (ab || ba) : (ab && ba);
}

WorldImpl::WorldImpl(const WorldConfig& cfg) : config(cfg) {
    collision_config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(collision_config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter = std::make_unique<PairFilter>();
    filter->rule = cfg.pair_rule;
    fixed_body = std::make_unique<btRigidBody>(0.0f, nullptr, nullptr);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), collision_config.get());
    // The pair cache keeps a plain pointer, so the filter has to live as long as the world uses
    // it.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(to_bt(cfg.gravity));
    world->getSolverInfo().m_numIterations = std::clamp(cfg.solver_iterations, 1, 100);
    // Bullet refreshes the box of every body each step by default, the thousands of fixed
    // ones too; only awake bodies move during a step, and whatever moves a fixed or sleeping
    // body (set_transform, a rebuild, re-adding) refreshes its box then.
    world->setForceUpdateAllAabbs(false);
}

// Removing a constraint also unregisters it from the two bodies it joins, so those bodies must
// still exist at that moment.
WorldImpl::~WorldImpl() {
    // Constraints first, then bodies, then the world itself (the members' order does the rest).
    for (auto& [key, j] : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    joints.clear();
    for (auto& r : bodies)
        if (r && r->in_world) world->removeRigidBody(r->body.get());
    bodies.clear();
    world.reset();
}

// Ids index the table directly. An id past the end and an empty slot both give null, so callers
// can hold an id longer than the body lives.
BodyRec* WorldImpl::find(BodyId id) {
    auto i = static_cast<size_t>(id);
    return i < bodies.size() ? bodies[i].get() : nullptr;
}

const BodyRec* WorldImpl::find(BodyId id) const {
    auto i = static_cast<size_t>(id);
    return i < bodies.size() ? bodies[i].get() : nullptr;
}

// Takes ownership of the record and places it at its id, growing the table with null slots for any
// ids skipped. The slot is expected to be free, since body_count rises on every call.
void WorldImpl::insert(std::unique_ptr<BodyRec> r) {
    auto i = static_cast<size_t>(r->id);
    if (bodies.size() <= i) bodies.resize(i + 1);
    bodies[i] = std::move(r);
    ++body_count;
}

// Mass and collision flags must be set before this call: Bullet decides while adding whether a
// body goes on its non-static list, which settle_resting() walks. Settings are applied after the
// add, and a body already in the world is left untouched.
void WorldImpl::add_to_world(BodyRec& r) {
    if (r.in_world) return;
    world->addRigidBody(r.body.get(), static_cast<int>(r.layer), static_cast<int>(r.mask));
    r.in_world = true;
    apply_settings(r);
}

void WorldImpl::remove_from_world(BodyRec& r) {
    if (!r.in_world) return;
    world->removeRigidBody(r.body.get());
    r.in_world = false;
}

// Bullet's frame for a body has the origin's rotation but sits at the centre of mass. With com (0,
// 1, 0) and an unrotated origin at (5, 0, 0), the body is placed at (5, 1, 0); origin_of() takes
// the same offset off again.
btTransform WorldImpl::body_frame(const BodyRec& r, const Transform& origin) const {
    Transform f{origin.apply(r.com), origin.rotation};
    return to_bt(f);
}

Transform WorldImpl::origin_of(const BodyRec& r) const {
    Transform f = to_glm(r.body->getWorldTransform());
    return {f.position - f.rotation * r.com, f.rotation};
}

namespace {

// A quaternion and its negative are the same rotation, so w may be near 1 or near -1.
bool near_identity(const Transform& t) {
    return glm::length(t.position) < 1e-6f && std::abs(std::abs(t.rotation.w) - 1.0f) < 1e-7f;
}

}  // namespace

// Chooses the collision shape again from the enabled shapes and, if asked, the centre of mass,
// while keeping the body's origin where it is. The body leaves the world first because its shape,
// mass and flags all change, and it comes back only if at least one shape is enabled.
void WorldImpl::rebuild(BodyRec& r, bool recompute_com) {
    bool was_in = r.in_world;
    if (was_in) remove_from_world(r);
    // Read the origin before com changes; afterwards the old body frame combined with the new com
    // would give a shifted origin.
    Transform origin = origin_of(r);
    if (recompute_com && r.auto_com) {
        glm::vec3 sum(0.0f);
        float vol = 0.0f;
        // Disabled shapes count too, so switching one off does not shift the centre of mass.
        // Volume 3 at height 0 and volume 1 at height 2 give 2 / 4 = 0.5.
        for (const ShapeEntry& s : r.shapes) {
            sum += s.local.position * s.volume;
            vol += s.volume;
        }
        glm::vec3 c = vol > 0.0f ? sum / vol : glm::vec3(0.0f);
        // An offset of 5 mm or less is treated as zero.
        r.com = glm::length(c) > 0.005f ? c : glm::vec3(0.0f);
    }
    std::vector<int> on;
    for (int i = 0; i < static_cast<int>(r.shapes.size()); ++i)
        if (r.shapes[i].enabled) on.push_back(i);

    Transform to_com{-r.com, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(on.size()));
    r.child_shape.clear();
    r.single_shape = -1;
    btCollisionShape* use = r.empty.get();
    // A lone shape that lands exactly on the body frame is used without a compound around it. This
    // also covers an offset shape: alone at (0, 1, 0) it gives com (0, 1, 0), and the two cancel
    // out.
    if (on.size() == 1 && near_identity(to_com * r.shapes[on[0]].local)) {
        r.single_shape = on[0];
        use = r.shapes[on[0]].shape.get();
    } else if (!on.empty()) {
        for (int i : on) {
            // Children are placed relative to the centre of mass, and child_shape grows in step so
            // that its positions match the compound's child indices.
            compound->addChildShape(to_bt(to_com * r.shapes[i].local), r.shapes[i].shape.get());
            r.child_shape.push_back(i);
        }
        use = compound.get();
    }
    // The body must point to its new shape before the next line destroys the old compound.
    r.body->setCollisionShape(use);
    r.compound = std::move(compound);  // the old one is no longer referenced
    apply_motion_flags(r);
    btTransform f = body_frame(r, origin);
    r.body->setWorldTransform(f);
    // Without this, Bullet would interpolate from the old pose to the new one.
    r.body->setInterpolationWorldTransform(f);
    if (!on.empty()) add_to_world(r);
}

// Sets mass, inertia and collision flags from the motion type. Needs the body's current collision
// shape, so rebuild() calls it after choosing one.
void WorldImpl::apply_motion_flags(BodyRec& r) {
    btRigidBody* b = r.body.get();
    if (r.motion == Motion::dynamic && !r.area) {
        btVector3 inertia(0, 0, 0);
        // With no enabled shape the inertia stays zero, which Bullet takes as a body that cannot
        // be turned.
        if (r.single_shape >= 0 || !r.child_shape.empty())
            b->getCollisionShape()->calculateLocalInertia(r.mass, inertia);
        b->setMassProps(r.mass, inertia);
    } else {
        b->setMassProps(0.0f, btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
    }
    b->updateInertiaTensor();
    // Runs after setMassProps, which itself sets the static flag for zero mass; clearing it here
    // keeps a kinematic body from being marked static as well.
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (r.area) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (r.motion == Motion::kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (r.motion == Motion::fixed || r.area)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    b->setCollisionFlags(flags);
    // Stops Bullet from writing the world's gravity over the scaled gravity that apply_settings()
    // gives each body.
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

void WorldImpl::apply_settings(BodyRec& r) {
    btRigidBody* b = r.body.get();
    const BodySettings& s = r.settings;
    b->setFriction(s.friction);
    b->setRestitution(s.restitution);
    // Damping is an exponential rate per second; Bullet takes the share lost per second.
    b->setDamping(1.0f - std::exp(-std::max(0.0f, s.linear_damping)),
                  1.0f - std::exp(-std::max(0.0f, s.angular_damping)));
    b->setSleepingThresholds(s.sleep_linear, s.sleep_angular);
    b->setAngularFactor(to_bt(s.angular_factor));
    if (r.motion == Motion::dynamic && !r.area) {
        // Bullet stores gravity as a force using the body's mass, so the mass must already be set.
        b->setGravity(world->getGravity() * s.gravity_scale);
        if (s.ccd && b->getCollisionShape()) {
            btVector3 lo, hi;
            b->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * 0.5f;
            // The sizes follow the thinnest half extent: half extents 0.1, 0.05 and 0.2 give a
            // motion threshold of 0.025 and a swept sphere of radius 0.04. The lower limit keeps
            // both above zero for flat shapes, because a zero threshold turns the sweep off.
            float smallest = std::max(0.005f, std::min(half.x(), std::min(half.y(), half.z())));
            b->setCcdMotionThreshold(smallest * 0.5f);
            b->setCcdSweptSphereRadius(smallest * 0.8f);
        } else {
            b->setCcdMotionThreshold(0.0f);
            b->setCcdSweptSphereRadius(0.0f);
        }
        // The forced call is needed because setActivationState() does nothing on a body whose
        // state is DISABLE_DEACTIVATION, so can_sleep could not be turned back on.
        b->forceActivationState(s.can_sleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        b->setDeactivationTime(0.0f);
    } else if (r.motion == Motion::kinematic) {
        mark_moved(r);
    }
}

// Wakes a kinematic body and lists it for settle_kinematics(). The kinematic_listed flag keeps its
// id from being listed twice when it moves several times between passes.
void WorldImpl::mark_moved(BodyRec& r) {
    if (r.motion != Motion::kinematic || r.area) return;
    r.moved = true;
    r.body->forceActivationState(DISABLE_DEACTIVATION);
    if (!r.kinematic_listed) {
        r.kinematic_listed = true;
        awake_kinematics.push_back(r.id);
    }
}

void WorldImpl::settle_kinematics() {
    // Bullet keeps awake whatever shares a manifold with an awake kinematic body, even one
    // standing still: a character at rest kept the props beside it awake all day. A body
    // that stays put has zero velocity, so sleeping changes nothing it does to others; its
    // next move wakes it (and, through the manifolds, what it touches) again.
    size_t kept = 0;
    // Compacts the list in place; kept never passes the read position. A body marked once stays
    // awake through the first pass, which clears moved, and is put to sleep by the second unless
    // mark_moved() ran in between.
    for (BodyId id : awake_kinematics) {
        BodyRec* r = find(id);
        if (!r) continue;
        if (r->motion == Motion::kinematic && r->moved) {
            r->moved = false;
            awake_kinematics[kept++] = id;
            continue;
        }
        r->kinematic_listed = false;
        if (r->motion != Motion::kinematic) continue;
        r->body->setLinearVelocity(btVector3(0, 0, 0));
        r->body->setAngularVelocity(btVector3(0, 0, 0));
        r->body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        r->body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        r->body->forceActivationState(ISLAND_SLEEPING);
    }
    awake_kinematics.resize(kept);
}

// Replaces the previous contact reports and area events with those of the current manifolds, so
// readers must take them before the next call.
void WorldImpl::collect_contacts() {
    // Only bodies that received contacts last time are cleared, which avoids a walk over the whole
    // table.
    for (BodyId id : touched_reports)
        if (BodyRec* r = find(id)) r->contacts.clear();
    touched_reports.clear();
    area_events.clear();

    area_pairs.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        BodyRec* a = rec_of(m->getBody0());
        BodyRec* b = rec_of(m->getBody1());
        if (!a || !b) continue;
        if (a->area || b->area) {
            BodyRec* area = a->area ? a : b;
            BodyRec* other = a->area ? b : a;
            if (other->area) continue;
            for (int k = 0; k < np; ++k)
                if (m->getContactPoint(k).getDistance() <= 0.0f) {
                    area_pairs.emplace_back(area->id, other->id);
                    break;
                }
            continue;
        }
        if (a->max_contacts <= 0 && b->max_contacts <= 0) continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > 0.001f) continue;
            glm::vec3 pa = to_glm(p.getPositionWorldOnA());
            glm::vec3 pb = to_glm(p.getPositionWorldOnB());
            glm::vec3 nb = to_glm(p.m_normalWorldOnB);  // from B toward A
            // Bullet wants the point relative to the centre of mass here, so that spin is included
            // in the velocity.
            glm::vec3 va = to_glm(a->body->getVelocityInLocalPoint(
                p.getPositionWorldOnA() - a->body->getCenterOfMassPosition()));
            glm::vec3 vb = to_glm(b->body->getVelocityInLocalPoint(
                p.getPositionWorldOnB() - b->body->getCenterOfMassPosition()));
            auto add = [&](BodyRec* self, BodyRec* other, glm::vec3 point, glm::vec3 normal,
                           glm::vec3 rel) {
                // A limit of zero refuses the first contact, so a body that wants no reports never
                // enters touched_reports. The empty test below lists each body once.
                if (static_cast<int>(self->contacts.size()) >= self->max_contacts) return;
                if (self->contacts.empty()) touched_reports.push_back(self->id);
                self->contacts.push_back({other->id, point, normal, p.getAppliedImpulse(), rel});
            };
            add(a, b, pa, nb, va - vb);
            // The normal and relative velocity are reversed for b, so each report's normal points
            // toward its own body and its velocity is its own minus the other's.
            add(b, a, pb, -nb, vb - va);
        }
    }

    // Sorted by area and then by body, the pairs can be matched to areas in a single walk, which
    // relies on areas being in ascending id order. Duplicates appear when one pair has several
    // manifolds.
    std::sort(area_pairs.begin(), area_pairs.end());
    area_pairs.erase(std::unique(area_pairs.begin(), area_pairs.end()), area_pairs.end());
    auto next = area_pairs.begin();
    for (BodyId area_id : areas) {
        BodyRec* r = find(area_id);
        while (next != area_pairs.end() && next->first < area_id) ++next;
        if (!r || r->mask == 0) continue;
        area_now.clear();
        for (; next != area_pairs.end() && next->first == area_id; ++next)
            area_now.push_back(next->second);
        if (area_now.empty() && r->overlapping.empty()) continue;
        // Both lists are sorted, as the binary searches need. With overlapping {3, 7} and area_now
        // {7, 9}, body 9 enters, body 3 leaves and 7 causes no event.
        for (BodyId id : area_now)
            if (!std::binary_search(r->overlapping.begin(), r->overlapping.end(), id))
                area_events.push_back({r->id, id, true});
        for (BodyId id : r->overlapping)
            if (!std::binary_search(area_now.begin(), area_now.end(), id))
                area_events.push_back({r->id, id, false});
        r->overlapping.assign(area_now.begin(), area_now.end());
    }
}

namespace {

// How far a body may drift while it counts as resting.
constexpr float REST_DRIFT = 0.005f;  // m
constexpr float REST_TURN = 0.02f;    // basis entries (about a degree)

// Compares with a fixed anchor rather than the last step, so slow creeping adds up: at 10 mm per
// second a body passes the 5 mm limit after half a second and its rest clock starts again.
bool drifted(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > REST_DRIFT * REST_DRIFT) return true;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (std::abs(a.getBasis()[i][k] - b.getBasis()[i][k]) > REST_TURN) return true;
    return false;
}

}  // namespace

void WorldImpl::settle_resting(float dt) {
    // Bullet sleeps an island once its bodies have all been slower than their thresholds
    // for two seconds, and one faster step starts the clock again. A table on four thin
    // legs or a small soft toy on the ground rocks in place with such steps every half
    // second, so it and everything touching it stayed awake all day. Here the clock runs
    // while the body stays within a few millimetres and a degree of where it came to rest;
    // it is handed back to Bullet on calm steps only, so a body that starts to move away
    // still wakes its island at once.
    auto& list = world->getNonStaticRigidBodies();
    for (int i = 0; i < list.size(); ++i) {
        btRigidBody* b = list[i];
        BodyRec* r = rec_of(b);
        if (!r || r->motion != Motion::dynamic) continue;
        int state = b->getActivationState();
        // A sleeping body, or one kept awake on purpose, loses its anchor, so its clock starts
        // from zero once it is active again.
        if (state != ACTIVE_TAG && state != WANTS_DEACTIVATION) {
            r->rest_valid = false;
            continue;
        }
        const btTransform& now = b->getWorldTransform();
        if (!r->rest_valid || drifted(r->rest_anchor, now)) {
            r->rest_anchor = now;
            r->rest_secs = 0.0f;
            r->rest_valid = true;
            continue;
        }
        r->rest_secs += dt;
        bool calm = b->getLinearVelocity().length2() <
                        b->getLinearSleepingThreshold() * b->getLinearSleepingThreshold() &&
                    b->getAngularVelocity().length2() <
                        b->getAngularSleepingThreshold() * b->getAngularSleepingThreshold();
        // Bullet's own timer is only ever raised, never set back.
        if (!calm || b->getDeactivationTime() >= r->rest_secs) continue;
        b->setDeactivationTime(r->rest_secs);
        if (b->wantsSleeping() && state == ACTIVE_TAG) b->setActivationState(WANTS_DEACTIVATION);
    }
}

// Detaches the joint from the world and from both bodies' lists before its record, which owns the
// constraint, is erased. An unknown id is ignored, and so is a body that no longer exists.
void WorldImpl::remove_joint(JointId id) {
    auto it = joints.find(static_cast<uint32_t>(id));
    if (it == joints.end()) return;
    JointRec& j = *it->second;
    if (j.constraint) world->removeConstraint(j.constraint.get());
    for (BodyId b : {j.a, j.b})
        if (BodyRec* r = find(b)) std::erase(r->joints, id);
    joints.erase(it);
}

}  // namespace engine::physics::detail
