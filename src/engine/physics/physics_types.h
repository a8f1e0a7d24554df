#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Plain description and result records of the physics world. No Bullet type appears here.
namespace engine::physics {

// Ids are never reused within one world; `none` (0) is the invalid id. Unknown ids are no-ops.
enum class BodyId : uint32_t { none = 0 };
enum class JointId : uint32_t { none = 0 };

// A rigid placement: rotation, then translation.
struct Transform {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    glm::vec3 apply(const glm::vec3& p) const { return position + rotation * p; }
    Transform operator*(const Transform& o) const {
        return {apply(o.position), rotation * o.rotation};
    }
    Transform inverse() const {
        glm::quat inv = glm::inverse(rotation);
        return {inv * -position, inv};
    }
};

enum class ShapeType { box, sphere, capsule, cylinder, convex_hull, triangle_mesh };

// One collision shape and its placement inside its body (relative to the body's origin).
// Capsules and cylinders stand along their local +Y. A shape with a zero or negative size, a
// non-finite number, an empty hull or mesh, or bad mesh indices is refused with a warning.
struct ShapeDesc {
    ShapeType type = ShapeType::box;
    glm::vec3 half_extents{0.5f};   // box
    float radius = 0.5f;            // sphere, capsule, cylinder
    float half_height = 0.5f;       // capsule and cylinder: half the straight part
    std::vector<glm::vec3> points;  // convex hull points; mesh vertices
    std::vector<uint32_t> indices;  // mesh: three per triangle
    Transform local;

    static ShapeDesc box(const glm::vec3& half, const Transform& local = {});
    static ShapeDesc sphere(float radius, const Transform& local = {});
    // Total height is 2 * half_height + 2 * radius.
    static ShapeDesc capsule(float radius, float half_height, const Transform& local = {});
    static ShapeDesc cylinder(float radius, float half_height, const Transform& local = {});
    static ShapeDesc convex_hull(std::vector<glm::vec3> points, const Transform& local = {});
    static ShapeDesc triangle_mesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices,
                                   const Transform& local = {});
};

// `fixed` is a static body; `kinematic` is moved by its owner; `dynamic` is simulated.
enum class Motion { fixed, kinematic, dynamic };

// Surface and simulation settings of a body; read them with `settings`, change and write back.
struct BodySettings {
    float friction = 0.5f;
    float restitution = 0.0f;
    float linear_damping = 0.0f;   // per second
    float angular_damping = 0.0f;  // per second
    float gravity_scale = 1.0f;
    bool ccd = false;  // continuous collision for fast bodies
    bool can_sleep = true;
    float sleep_linear = 0.1f;       // m/s below which a body may fall asleep
    float sleep_angular = 0.1f;      // rad/s
    glm::vec3 angular_factor{1.0f};  // 0 on an axis locks turning about it
};

struct BodyDesc {
    Motion motion = Motion::fixed;
    Transform transform;            // of the body's origin (not its centre of mass)
    std::vector<ShapeDesc> shapes;  // may be empty: add shapes later with `add_shape`
    float mass = 1.0f;              // dynamic bodies only; at least 0.001
    // Local centre of mass; none: the volume-weighted mean of the shapes' offsets, used when
    // it lies more than 5 mm from the origin. The body's origin stays where the caller puts it.
    std::optional<glm::vec3> center_of_mass;
    uint32_t layer = 1;
    uint32_t mask = 0xFFFFFFFFu;
    BodySettings settings;
    glm::vec3 linear_velocity{0.0f};
    glm::vec3 angular_velocity{0.0f};
    int max_contacts = 0;  // contact reports kept per step; 0 = off
    uint64_t user_id = 0;
    void* user_ptr = nullptr;
};

// A trigger volume: no collision response. Rays see it only when they ask for areas. With a
// non-zero mask it watches bodies on those layers and reports them entering and leaving.
struct AreaDesc {
    Transform transform;
    std::vector<ShapeDesc> shapes;
    uint32_t layer = 0;
    uint32_t mask = 0;
    uint64_t user_id = 0;
    void* user_ptr = nullptr;
};

// Which pairs of bodies collide. `either`: when one body's mask names the other's layer (the
// game's tables rely on it: the world's mask names every layer). `both`: both ways must match.
enum class PairRule { either, both };

struct WorldConfig {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    PairRule pair_rule = PairRule::either;
    int solver_iterations = 10;
};

// A ray from `from` to `to`. Only bodies whose layer is on `mask` are hit; excluded bodies are
// passed through; areas are reported only with `hit_areas`.
struct RayQuery {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    uint32_t mask = 0xFFFFFFFFu;
    std::vector<BodyId> exclude;
    bool hit_areas = false;
};

struct RayHit {
    BodyId body = BodyId::none;
    int shape = -1;  // index of the hit shape in its body (as `add_shape` numbered it)
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the ray's start
    float fraction = 0.0f;  // 0..1 along the ray
    uint64_t user_id = 0;
    bool is_area = false;
};

// A convex shape (box, sphere, capsule, cylinder, hull) placed at `from` (its `local` is
// ignored) and swept along `motion`, or tested for overlap where it stands.
struct ShapeQuery {
    ShapeDesc shape;
    Transform from;
    glm::vec3 motion{0.0f};
    uint32_t mask = 0xFFFFFFFFu;
    std::vector<BodyId> exclude;
    bool hit_areas = false;
    // Sweeps only: skip surfaces the motion does not move into (so a shape already touching a
    // floor can slide along it).
    bool only_approaching = false;
};

struct SweepHit {
    BodyId body = BodyId::none;
    int shape = -1;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // of the hit surface, facing the moving shape
    float fraction = 0.0f;   // share of the motion before contact
};

struct OverlapHit {
    BodyId body = BodyId::none;
    int shape = -1;
    glm::vec3 point{0.0f};   // on the other body
    glm::vec3 normal{0.0f};  // direction that pushes the query shape out
    float depth = 0.0f;      // penetration depth, >= 0
};

// One contact of the last step, seen from the reporting body.
struct ContactReport {
    BodyId other = BodyId::none;
    glm::vec3 point{0.0f};              // world point on the reporting body
    glm::vec3 normal{0.0f};             // pushes the reporting body away from the other
    float impulse = 0.0f;               // normal impulse the solver applied (N·s)
    glm::vec3 relative_velocity{0.0f};  // reporting body minus other, at the point
};

struct AreaEvent {
    BodyId area = BodyId::none;
    BodyId body = BodyId::none;
    bool entered = false;  // false: left (or was removed)
};

enum class JointType { fixed, hinge, cone_twist, six_dof };

// A joint between body `a` and body `b` (none: the world), placed at a world anchor with a
// world axis: the hinge axis, the cone-twist's twist axis, the six-dof frame's X axis. Angles
// are in radians; a lower limit above the upper one leaves that axis free.
struct JointDesc {
    JointType type = JointType::fixed;
    BodyId a = BodyId::none;
    BodyId b = BodyId::none;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    bool collide_connected = false;
    // hinge
    float lower = 1.0f;
    float upper = -1.0f;
    // cone-twist: swing about the frame's two other axes, twist about the axis
    float swing1 = 0.8f;
    float swing2 = 0.8f;
    float twist = 0.5f;
    // six-dof: limits per frame axis (lower == upper locks, lower > upper frees)
    glm::vec3 linear_lower{0.0f};
    glm::vec3 linear_upper{0.0f};
    glm::vec3 angular_lower{0.0f};
    glm::vec3 angular_upper{0.0f};
    // six-dof springs per axis, toward the rest frame; stiffness 0 = no spring
    glm::vec3 linear_stiffness{0.0f};
    glm::vec3 linear_spring_damping{0.0f};
    glm::vec3 angular_stiffness{0.0f};
    glm::vec3 angular_spring_damping{0.0f};
};

}  // namespace engine::physics
