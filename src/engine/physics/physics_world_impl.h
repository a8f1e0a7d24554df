#pragma once
// Bullet-side state of a PhysicsWorld; included only by the physics folder's sources.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::detail {

inline btVector3 to_bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 to_glm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion to_bt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat to_glm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform to_bt(const Transform& t) {
    return btTransform(to_bt(t.rotation), to_bt(t.position));
}
inline Transform to_glm(const btTransform& t) {
    return {to_glm(t.getOrigin()), to_glm(t.getRotation())};
}

// True when b is more than a few rounding steps away from a (1e-5 m, or 1e-6 in the basis).
bool moves_apart(const btTransform& a, const btTransform& b);
using engine::is_finite;  // vectors and quaternions
bool is_finite(const Transform& t);

struct ShapeEntry {
    ShapeType type = ShapeType::box;
    Transform local;
    float volume = 0.0f;
    bool enabled = true;
    std::unique_ptr<btTriangleMesh> mesh;  // mesh data; outlives its shape (declared first)
    std::unique_ptr<btCollisionShape> shape;
};

// Builds a Bullet shape from a checked description; null (with a warning) when refused.
std::unique_ptr<btCollisionShape> make_shape(const ShapeDesc& desc,
                                             std::unique_ptr<btTriangleMesh>& mesh, float& volume);
bool check_shape(const ShapeDesc& desc);

// A probe shape of queries, kept by the world for reuse (sweeps and overlaps of the same
// box, sphere, capsule or cylinder every step).
struct QueryShape {
    ShapeType type = ShapeType::box;
    glm::vec3 half_extents{0.0f};
    float radius = 0.0f;
    float half_height = 0.0f;
    std::unique_ptr<btCollisionShape> shape;
};

struct BodyRec {
    BodyId id = BodyId::none;
    Motion motion = Motion::fixed;
    bool area = false;
    float mass = 1.0f;
    bool auto_com = true;
    glm::vec3 com{0.0f};  // local centre of mass; Bullet's body frame sits there
    uint32_t layer = 1;
    uint32_t mask = 0xFFFFFFFFu;
    BodySettings settings;
    uint64_t user_id = 0;
    void* user_ptr = nullptr;
    std::vector<ShapeEntry> shapes;
    std::unique_ptr<btCompoundShape> compound;  // after the shapes: destroyed before them
    std::unique_ptr<btCompoundShape> empty;     // used while no shape is enabled
    std::vector<int> child_shape;               // compound child index -> shape index
    int single_shape = -1;                      // shape index when used without the compound
    std::unique_ptr<btRigidBody> body;          // last: destroyed first
    bool in_world = false;
    bool has_target = false;
    bool warned_bad_target = false;  // a non-finite target was logged once
    // Kinematic bodies: moved (target, teleport, new) since the last step, and listed among
    // the awake ones. A kinematic body that stays put sleeps, so it keeps nothing awake.
    bool moved = false;
    bool kinematic_listed = false;
    // Dynamic bodies: where the body last came to rest, and for how long it has stayed
    // within a few millimetres of it (the sleep clock that contact jitter does not reset).
    btTransform rest_anchor;
    float rest_secs = 0.0f;
    bool rest_valid = false;
    btTransform target;
    int max_contacts = 0;
    std::vector<ContactReport> contacts;
    std::vector<BodyId> overlapping;  // areas: bodies inside, in id order
    std::vector<JointId> joints;

    int shape_of_child(int child) const;
};

struct JointRec {
    JointId id = JointId::none;
    JointType type = JointType::fixed;
    BodyId a = BodyId::none;
    BodyId b = BodyId::none;
    std::unique_ptr<btTypedConstraint> constraint;
};

// Decides which broadphase pairs go on to the narrow phase (layers, masks, areas).
struct PairFilter : public btOverlapFilterCallback {
    PairRule rule = PairRule::either;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldImpl {
    explicit WorldImpl(const WorldConfig& config);
    ~WorldImpl();

    BodyRec* find(BodyId id);
    const BodyRec* find(BodyId id) const;
    static BodyRec* rec_of(const btCollisionObject* o) {
        return o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
    }

    void insert(std::unique_ptr<BodyRec> r);  // at the slot of its id
    // Gives a described record its Bullet body at the transform and a new id, and keeps it.
    BodyRec& adopt(std::unique_ptr<BodyRec> r, const Transform& origin);
    void add_to_world(BodyRec& r);
    void remove_from_world(BodyRec& r);
    // Rebuilds the body's collision shape from its enabled shapes, keeping its origin.
    void rebuild(BodyRec& r, bool recompute_com);
    void apply_motion_flags(BodyRec& r);
    void apply_settings(BodyRec& r);
    btTransform body_frame(const BodyRec& r, const Transform& origin) const;  // origin -> COM frame
    Transform origin_of(const BodyRec& r) const;
    void collect_contacts();
    // Marks a kinematic body as moving during the next step (awake, waking what it touches).
    void mark_moved(BodyRec& r);
    // Before a step: kinematic bodies that did not move go to sleep with zero velocity.
    void settle_kinematics();
    // After a step: gives awake dynamic bodies that have not gone anywhere their sleep time.
    void settle_resting(float dt);
    void remove_joint(JointId id);

    WorldConfig config;
    uint64_t steps = 0;
    uint64_t layout_rev = 0;  // see PhysicsWorld::layout_revision
    uint32_t next_body = 1;
    uint32_t next_joint = 1;
    std::vector<AreaEvent> area_events;
    std::vector<BodyId> touched_reports;   // bodies whose contact lists hold entries
    std::vector<BodyId> pending_targets;   // kinematic bodies with a target for the next step
    std::vector<BodyId> awake_kinematics;  // kinematic bodies not put to sleep yet
    std::vector<BodyId> areas;             // in id order
    std::vector<std::pair<BodyId, BodyId>> area_pairs;  // collect_contacts: (area, body), reused
    std::vector<BodyId> area_now;                       // collect_contacts: reused
    std::vector<QueryShape> query_shapes;               // at most MAX_QUERY_SHAPES

    std::unique_ptr<btDefaultCollisionConfiguration> collision_config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<PairFilter> filter;
    std::unique_ptr<btRigidBody> fixed_body;         // the world side of joints to no body
    std::unique_ptr<btDiscreteDynamicsWorld> world;  // after what it uses: destroyed first
    std::vector<std::unique_ptr<BodyRec>> bodies;    // indexed by id (ids are never reused)
    int body_count = 0;
    std::map<uint32_t, std::unique_ptr<JointRec>> joints;
};

}  // namespace engine::physics::detail
