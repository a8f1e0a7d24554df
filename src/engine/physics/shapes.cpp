/*
 * Describes, checks and builds collision shapes. The ShapeDesc factories only fill in fields;
 * nothing is judged until make_shape() runs check_shape(), which logs and refuses bad sizes,
 * points or indices. What passes becomes a Bullet shape, along with a volume for the caller and,
 * for a mesh, the triangle storage the shape depends on. Sizes are half extents, and capsules and
 * cylinders stand along Y.
 */
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::physics {

ShapeDesc ShapeDesc::box(const glm::vec3& half, const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::box;
    d.half_extents = half;
    d.local = local;
    return d;
}

ShapeDesc ShapeDesc::sphere(float radius, const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::sphere;
    d.radius = radius;
    d.local = local;
    return d;
}

// half_height covers only the straight part: the full capsule is 2 * (half_height + radius) tall,
// so 0.15 and 0.05 give 0.4.
ShapeDesc ShapeDesc::capsule(float radius, float half_height, const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::capsule;
    d.radius = radius;
    d.half_height = half_height;
    d.local = local;
    return d;
}

ShapeDesc ShapeDesc::cylinder(float radius, float half_height, const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::cylinder;
    d.radius = radius;
    d.half_height = half_height;
    d.local = local;
    return d;
}

ShapeDesc ShapeDesc::convex_hull(std::vector<glm::vec3> points, const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::convex_hull;
    d.points = std::move(points);
    d.local = local;
    return d;
}

ShapeDesc ShapeDesc::triangle_mesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices,
                                   const Transform& local) {
    ShapeDesc d;
    d.type = ShapeType::triangle_mesh;
    d.points = std::move(vertices);
    d.indices = std::move(indices);
    d.local = local;
    return d;
}

namespace detail {

// Also refuses a quaternion shorter than 1e-4, which could not be normalized. It need not be of
// unit length, so callers that need a pure rotation normalize it themselves.
bool is_finite(const Transform& t) {
    const glm::quat& q = t.rotation;
    if (!is_finite(t.position) || !is_finite(q)) return false;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return len2 > 1e-8f;
}

namespace {

// Sizes below this are degenerate for the solver (and for Bullet's margins).
constexpr float MIN_SIZE = 1e-4f;
constexpr float MAX_SIZE = 1e5f;

// Both limits are inclusive; NaN and infinity fail.
bool good_size(float v) {
    return std::isfinite(v) && v >= MIN_SIZE && v <= MAX_SIZE;
}

const char* type_name(ShapeType t) {
    switch (t) {
        case ShapeType::box:
            return "box";
        case ShapeType::sphere:
            return "sphere";
        case ShapeType::capsule:
            return "capsule";
        case ShapeType::cylinder:
            return "cylinder";
        case ShapeType::convex_hull:
            return "convex hull";
        case ShapeType::triangle_mesh:
            return "triangle mesh";
    }
    return "shape";
}

bool hull_has_volume(const std::vector<glm::vec3>& pts) {
    // The bounds start inverted, so the first point sets both. With no points the extents stay
    // negative and the test fails.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    glm::vec3 e = hi - lo;
    return e.x >= MIN_SIZE && e.y >= MIN_SIZE && e.z >= MIN_SIZE;
}

}  // namespace

// Gatekeeper for make_shape(), which relies on these checks and does not repeat them. A refusal
// logs one warning naming the type.
bool check_shape(const ShapeDesc& d) {
    const char* name = type_name(d.type);
    if (!is_finite(d.local)) {
        log_warn("physics", "%s refused: bad local transform", name);
        return false;
    }
    bool ok = true;
    switch (d.type) {
        case ShapeType::box:
            ok = good_size(d.half_extents.x) && good_size(d.half_extents.y) &&
                 good_size(d.half_extents.z);
            break;
        case ShapeType::sphere:
            ok = good_size(d.radius);
            break;
        case ShapeType::capsule:
            // Zero is allowed here, unlike for a cylinder: the capsule then becomes a sphere.
            ok = good_size(d.radius) && std::isfinite(d.half_height) && d.half_height >= 0.0f &&
                 d.half_height <= MAX_SIZE;
            break;
        case ShapeType::cylinder:
            ok = good_size(d.radius) && good_size(d.half_height);
            break;
        case ShapeType::convex_hull: {
            ok = d.points.size() >= 4;
            for (const glm::vec3& p : d.points) ok = ok && is_finite(p);
            // Runs only once all points are known to be finite, since NaN would upset the min and
            // max.
            ok = ok && hull_has_volume(d.points);
            break;
        }
        case ShapeType::triangle_mesh: {
            ok = !d.points.empty() && !d.indices.empty() && d.indices.size() % 3 == 0;
            for (const glm::vec3& p : d.points) ok = ok && is_finite(p);
            // Must come before the area loop, which looks vertices up by index and runs only while
            // ok holds.
            for (uint32_t i : d.indices) ok = ok && i < d.points.size();
            bool any_area = false;
            // One real triangle is enough, so the search stops there; other triangles may be
            // degenerate. The cross product's length is twice the area: legs of 0.01 at a right
            // angle give 1e-4, well above the limit.
            for (size_t i = 0; ok && !any_area && i + 2 < d.indices.size(); i += 3) {
                glm::vec3 a = d.points[d.indices[i]], b = d.points[d.indices[i + 1]],
                          c = d.points[d.indices[i + 2]];
                any_area = glm::length(glm::cross(b - a, c - a)) > 1e-8f;
            }
            ok = ok && any_area;
            break;
        }
    }
    if (!ok) log_warn("physics", "%s refused: degenerate or empty", name);
    return ok;
}

// On refusal returns null and leaves `mesh` and `volume` untouched. Only the triangle mesh case
// fills `mesh`.
std::unique_ptr<btCollisionShape> make_shape(const ShapeDesc& d,
                                             std::unique_ptr<btTriangleMesh>& mesh, float& volume) {
    if (!check_shape(d)) return nullptr;
    switch (d.type) {
        case ShapeType::box: {
            glm::vec3 h = d.half_extents;
            // The full box is 2h along each axis, hence the 8: half extents of 0.5 give a volume
            // of 1.
            volume = 8.0f * h.x * h.y * h.z;
            auto s = std::make_unique<btBoxShape>(to_bt(h));
            // Bullet's default 4 cm margin would round off small boxes: keep it under a fifth.
            float smallest = std::min(h.x, std::min(h.y, h.z));
            // If the margin is 0.04, a smallest half extent of 0.1 lowers it to 0.02, while 0.5
            // would allow 0.1 and changes nothing. btBoxShape adjusts its inner box to match, so
            // the outer size stays the same.
            if (smallest * 0.2f < s->getMargin()) s->setMargin(smallest * 0.2f);
            return s;
        }
        case ShapeType::sphere:
            volume = 4.0f / 3.0f * pi<float> * d.radius * d.radius * d.radius;
            // Spheres and capsules need no margin step: in Bullet their radius itself serves as
            // the margin.
            return std::make_unique<btSphereShape>(d.radius);
        case ShapeType::capsule:
            // A cylinder for the straight part plus one whole sphere for the two caps.
            volume = pi<float> * d.radius * d.radius * 2.0f * d.half_height +
                     4.0f / 3.0f * pi<float> * d.radius * d.radius * d.radius;
            // btCapsuleShape stands along Y, like ours; its height argument is the straight part.
            return std::make_unique<btCapsuleShape>(d.radius, 2.0f * d.half_height);
        case ShapeType::cylinder: {
            volume = pi<float> * d.radius * d.radius * 2.0f * d.half_height;
            auto s =
                std::make_unique<btCylinderShape>(btVector3(d.radius, d.half_height, d.radius));
            // The same rule as for the box, measured on the thinner of radius and half height.
            float smallest = std::min(d.radius, d.half_height);
            if (smallest * 0.2f < s->getMargin()) s->setMargin(smallest * 0.2f);
            return s;
        }
        case ShapeType::convex_hull: {
            auto s = std::make_unique<btConvexHullShape>();
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (const glm::vec3& p : d.points) {
                // `false` puts off the bounds update for each point; recalcLocalAabb() below does
                // it once and must not be dropped.
                s->addPoint(to_bt(p), false);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            s->recalcLocalAabb();
            s->optimizeConvexHull();
            glm::vec3 e = hi - lo;
            volume = e.x * e.y * e.z * 0.5f;  // rough: only weighs the centre of mass
            float smallest = std::min(e.x, std::min(e.y, e.z));
            // A hull's margin lies outside its points and makes it fatter, so the cap is tighter:
            // a tenth of the full extent, or 0.02 for a hull 0.2 thick.
            if (smallest * 0.1f < s->getMargin()) s->setMargin(smallest * 0.1f);
            return s;
        }
        case ShapeType::triangle_mesh: {
            // The Bullet shape keeps a plain pointer to this storage, so the caller must keep
            // `mesh` alive as long as the shape.
            mesh = std::make_unique<btTriangleMesh>(true, false);
            for (size_t i = 0; i + 2 < d.indices.size(); i += 3)
                mesh->addTriangle(to_bt(d.points[d.indices[i]]), to_bt(d.points[d.indices[i + 1]]),
                                  to_bt(d.points[d.indices[i + 2]]), false);
            // A mesh is a surface and may be open, so it contributes no volume.
            volume = 0.0f;
            return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
        }
    }
    return nullptr;
}

}  // namespace detail
}  // namespace engine::physics
