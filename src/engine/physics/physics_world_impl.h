#pragma once
// Bullet-side state of a PhysicsWorld; included only by the physics folder's sources.
#include <map>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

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

bool is_finite(const glm::vec3& v);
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

    void add_to_world(BodyRec& r);
    void remove_from_world(BodyRec& r);
    // Rebuilds the body's collision shape from its enabled shapes, keeping its origin.
    void rebuild(BodyRec& r, bool recompute_com);
    void apply_motion_flags(BodyRec& r);
    void apply_settings(BodyRec& r);
    btTransform body_frame(const BodyRec& r, const Transform& origin) const;  // origin -> COM frame
    Transform origin_of(const BodyRec& r) const;
    void collect_contacts();
    void remove_joint(JointId id);

    WorldConfig config;
    uint64_t steps = 0;
    uint32_t next_body = 1;
    uint32_t next_joint = 1;
    std::vector<AreaEvent> area_events;
    std::vector<BodyId> touched_reports;  // bodies whose contact lists hold entries
    std::vector<BodyId> pending_targets;  // kinematic bodies with a target for the next step

    std::unique_ptr<btDefaultCollisionConfiguration> collision_config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<PairFilter> filter;
    std::unique_ptr<btRigidBody> fixed_body;         // the world side of joints to no body
    std::unique_ptr<btDiscreteDynamicsWorld> world;  // after what it uses: destroyed first
    std::map<uint32_t, std::unique_ptr<BodyRec>> bodies;
    std::map<uint32_t, std::unique_ptr<JointRec>> joints;
};

}  // namespace engine::physics::detail
