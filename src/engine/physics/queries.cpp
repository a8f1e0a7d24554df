/*
 * Answers ray, sweep, overlap and point-in-area questions against the Bullet world. The ray, sweep
 * and overlap queries check their input, then hand Bullet a callback that holds a QueryFilter: the
 * broadphase asks it which objects to consider, and the narrow phase reports hits to it, which
 * become records with a body and a shape index. A filter borrows the query's exclude list, so a
 * callback must not outlive the query. Sweeps and overlaps take their probe from a small cache in
 * the world, so even these const methods can add to that cache.
 */
#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::physics {

using detail::BodyRec;
using detail::to_bt;
using detail::to_glm;
using detail::WorldImpl;

namespace {

// `exclude` is borrowed and dereferenced without a null test, so it must point to a live vector,
// even if that vector is empty.
struct QueryFilter {
    uint32_t mask;
    const std::vector<BodyId>* exclude;
    bool areas;

    // Layer and mask must share a bit: layer 4 passes mask 6 (4 & 6 = 4) but not mask 3. A body on
    // layer 0 is therefore never found, whatever the mask. The exclude list is searched linearly,
    // so it comes after the cheap tests.
    bool accept(const btCollisionObject* o) const {
        const BodyRec* r = WorldImpl::rec_of(o);
        if (!r || !r->in_world) return false;
        if (r->area && !areas) return false;
        if ((r->layer & mask) == 0) return false;
        return std::find(exclude->begin(), exclude->end(), r->id) == exclude->end();
    }
};

// Child index of a compound hit: Bullet reports it as the triangle index with part -1.
int child_of(const btCollisionWorld::LocalShapeInfo* info) {
    // With another part number the index counts triangles, not children. -1 then leaves
    // shape_index to work out the shape.
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

int shape_index(const BodyRec& r, int child) {
    if (r.single_shape >= 0) return r.single_shape;
    if (child >= 0) return r.shape_of_child(child);
    // A mesh hit inside a compound reports its triangle instead: take the body's only mesh.
    int found = -1;
    // child_shape maps a compound child to its entry in r.shapes. With child_shape {0, 2, 3} and
    // only shape 2 a mesh, the result is 2.
    for (size_t i = 0; i < r.child_shape.size(); ++i)
        if (r.shapes[r.child_shape[i]].type == ShapeType::triangle_mesh) {
            // With two meshes the triangle could belong to either, so the answer is -1. This is
            // why the loop goes on after the first match.
            if (found >= 0) return -1;
            found = r.child_shape[i];
        }
    return found;
}

RayHit make_hit(const BodyRec& r, int child, const btVector3& from, const btVector3& to,
                float fraction, const btVector3& normal) {
    RayHit h;
    h.body = r.id;
    h.shape = shape_index(r, child);
    // On a ray from x = 0 to x = 10, a fraction of 0.3 gives the point x = 3 and the distance 3.
    btVector3 p = from.lerp(to, fraction);
    h.point = to_glm(p);
    h.normal = glm::normalize(to_glm(normal));
    h.fraction = fraction;
    h.distance = (p - from).length();
    h.user_id = r.user_id;
    h.is_area = r.area;
    return h;
}

// Keeps the nearest hit. The fraction it returns becomes the new limit for the rest of the test,
// which starts at 1, the end of the ray.
struct ClosestRay : public btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    std::optional<RayHit> hit;

    ClosestRay(const QueryFilter& f, const btVector3& a, const btVector3& b)
        : filter(f), from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // Hits do not arrive sorted by distance, so a later one may be farther away. On a tie the
        // first hit stays.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // The normal can come in the object's own frame. It is a direction, so only the rotation
        // is applied, not the position.
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        // rec_of is not tested for null here because needsCollision lets through only objects that
        // have a record.
        hit = make_hit(*WorldImpl::rec_of(r.m_collisionObject), child_of(r.m_localShapeInfo), from,
                       to, r.m_hitFraction, n);
        return r.m_hitFraction;
    }
};

// Stores one entry per reported hit, so a body with several shapes, or a mesh crossed more than
// once, can appear repeatedly.
struct AllRays : public btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    std::vector<RayHit> hits;

    AllRays(const QueryFilter& f, const btVector3& a, const btVector3& b)
        : filter(f), from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        hits.push_back(make_hit(*WorldImpl::rec_of(r.m_collisionObject),
                                child_of(r.m_localShapeInfo), from, to, r.m_hitFraction, n));
        return m_closestHitFraction;  // keep every hit
    }
};

// Nearest hit of a moving convex shape, with an option to ignore surfaces the shape is sliding
// along or leaving.
struct ClosestSweep : public btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 motion;
    bool only_approaching;
    std::optional<SweepHit> hit;

    ClosestSweep(const QueryFilter& f, const btVector3& m, bool approaching)
        : filter(f), motion(m), only_approaching(approaching) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        // A normal shorter than 1e-6 has no usable direction, and normalizing it would divide by
        // almost zero.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // The normal points toward the moving shape, so an approach gives a negative dot product.
        // For motion (2, 0, 0) the threshold is -2e-6: normal (-1, 0, 0) gives -2 and counts,
        // while a floor's (0, 1, 0) gives 0 and is passed over.
        if (only_approaching && n.dot(motion) >= -1e-6f * motion.length())
            return m_closestHitFraction;
        // Set only after the tests above: a rejected contact must not shorten the sweep, or it
        // would hide a valid hit behind it.
        m_closestHitFraction = r.m_hitFraction;
        const BodyRec& rec = *WorldImpl::rec_of(r.m_hitCollisionObject);
        SweepHit h;
        h.body = rec.id;
        h.shape = shape_index(rec, child_of(r.m_localShapeInfo));
        // Bullet delivers this point in world space despite its name, so it needs no transform.
        h.point = to_glm(r.m_hitPointLocal);
        h.normal = to_glm(n);
        h.fraction = r.m_hitFraction;
        hit = h;
        return r.m_hitFraction;
    }
};

// Turns each contact point into an OverlapHit, so one body can yield several entries.
struct OverlapCollector : public btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self;
    std::vector<OverlapHit> hits;

    OverlapCollector(const QueryFilter& f, const btCollisionObject* s) : filter(f), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0,
                             int index0, const btCollisionObjectWrapper* w1, int part1,
                             int index1) override {
        // Bullet may pass the probe as either object of the pair. The part, index, point and
        // normal below must all be picked from the same side, or the hit would mix the two
        // objects.
        bool self_is_a = w0->getCollisionObject() == self;
        const btCollisionObject* other =
            self_is_a ? w1->getCollisionObject() : w0->getCollisionObject();
        const BodyRec* rec = WorldImpl::rec_of(other);
        if (!rec) return 0.0f;
        int part = self_is_a ? part1 : part0;
        int index = self_is_a ? index1 : index0;
        OverlapHit h;
        h.body = rec->id;
        h.shape = shape_index(*rec, part == -1 ? index : -1);
        h.point = to_glm(self_is_a ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        // The normal on B points from B toward A.
        h.normal = to_glm(self_is_a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        // Bullet's distance is negative when the shapes penetrate: -0.03 becomes a depth of 0.03,
        // and a gap of 0.01 becomes 0.
        h.depth = std::max(0.0f, -cp.getDistance());
        hits.push_back(h);
        return 0.0f;
    }
};

constexpr size_t MAX_QUERY_SHAPES = 16;

// Compares only the sizes that matter to the type, and exactly, so a probe with a slightly
// different radius is a new shape. Hulls never match, which keeps their point lists from being
// compared.
bool same_probe(const detail::QueryShape& q, const ShapeDesc& d) {
    if (q.type != d.type) return false;
    switch (d.type) {
        case ShapeType::box:
            return q.half_extents == d.half_extents;
        case ShapeType::sphere:
            return q.radius == d.radius;
        case ShapeType::capsule:
        case ShapeType::cylinder:
            return q.radius == d.radius && q.half_height == d.half_height;
        default:
            return false;
    }
}

// The probe shape of a query, or null (with a warning) when refused. The plain shapes are
// made once and kept by the world; a hull is made for the one query and owned by `own`.
const btConvexShape* query_shape(WorldImpl& w, const ShapeDesc& d,
                                 std::unique_ptr<btCollisionShape>& own) {
    if (d.type == ShapeType::triangle_mesh) {
        log_warn("physics", "query refused: a triangle mesh cannot be swept or tested");
        return nullptr;
    }
    for (const detail::QueryShape& q : w.query_shapes)
        if (same_probe(q, d)) return static_cast<const btConvexShape*>(q.shape.get());
    ShapeDesc plain = d;
    // Cached probes are matched without regard to `local`, so it is cleared here; the pose of the
    // probe comes from the query alone.
    plain.local = {};
    std::unique_ptr<btTriangleMesh> unused;
    float volume = 0.0f;
    std::unique_ptr<btCollisionShape> s = detail::make_shape(plain, unused, volume);
    if (!s) return nullptr;
    const auto* shape = static_cast<const btConvexShape*>(s.get());
    // Once the cache is full nothing is evicted: a new size is built for each query and freed with
    // the caller's `own`. The returned pointer is then valid only as long as `own` lives.
    if (d.type == ShapeType::convex_hull || w.query_shapes.size() >= MAX_QUERY_SHAPES) {
        own = std::move(s);
        return shape;
    }
    detail::QueryShape q;
    q.type = d.type;
    q.half_extents = d.half_extents;
    q.radius = d.radius;
    q.half_height = d.half_height;
    q.shape = std::move(s);
    // The shape sits behind a unique_ptr, so pointers to it stay valid when the vector grows.
    w.query_shapes.push_back(std::move(q));
    return shape;
}

}  // namespace

std::optional<RayHit> PhysicsWorld::ray_cast(const RayQuery& q) const {
    // A ray of zero length has no direction, so it reports no hit rather than reaching Bullet.
    if (!detail::is_finite(q.from) || !detail::is_finite(q.to) || q.from == q.to)
        return std::nullopt;
    btVector3 a = to_bt(q.from), b = to_bt(q.to);
    ClosestRay cb({q.mask, &q.exclude, q.hit_areas}, a, b);
    _impl->world->rayTest(a, b, cb);
    return cb.hit;
}

std::vector<RayHit> PhysicsWorld::ray_cast_all(const RayQuery& q) const {
    if (!detail::is_finite(q.from) || !detail::is_finite(q.to) || q.from == q.to) return {};
    btVector3 a = to_bt(q.from), b = to_bt(q.to);
    AllRays cb({q.mask, &q.exclude, q.hit_areas}, a, b);
    _impl->world->rayTest(a, b, cb);
    // Hits were gathered in Bullet's traversal order; callers get them from near to far, with ties
    // left in the order reported.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RayHit& x, const RayHit& y) { return x.fraction < y.fraction; });
    return cb.hits;
}

std::optional<SweepHit> PhysicsWorld::cast_shape(const ShapeQuery& q) const {
    if (!detail::is_finite(q.from) || !detail::is_finite(q.motion)) return std::nullopt;
    // The squared length is compared, so this refuses motions shorter than 1e-7.
    if (glm::dot(q.motion, q.motion) < 1e-14f) return std::nullopt;
    std::unique_ptr<btCollisionShape> own;
    const btConvexShape* shape = query_shape(*_impl, q.shape, own);
    if (!shape) return std::nullopt;
    // The finite check also refused a near-zero quaternion, so normalize is well defined. Both
    // ends share the rotation, so the sweep is a pure translation and a hit's fraction scales
    // q.motion directly.
    Transform from{q.from.position, glm::normalize(q.from.rotation)};
    Transform to{from.position + q.motion, from.rotation};
    ClosestSweep cb({q.mask, &q.exclude, q.hit_areas}, to_bt(q.motion), q.only_approaching);
    _impl->world->convexSweepTest(shape, to_bt(from), to_bt(to), cb, 0.0f);
    return cb.hit;
}

std::vector<OverlapHit> PhysicsWorld::overlap(const ShapeQuery& q) const {
    if (!detail::is_finite(q.from)) return {};
    std::unique_ptr<btCollisionShape> own;
    const btConvexShape* shape = query_shape(*_impl, q.shape, own);
    if (!shape) return {};
    btCollisionObject probe;
    // Bullet takes a mutable shape pointer but only reads the shape.
    probe.setCollisionShape(const_cast<btConvexShape*>(shape));
    probe.setWorldTransform(to_bt(Transform{q.from.position, glm::normalize(q.from.rotation)}));
    // The probe is never added to the world; its address only tells the collector which side of a
    // contact is which.
    OverlapCollector cb({q.mask, &q.exclude, q.hit_areas}, &probe);
    _impl->world->contactTest(&probe, cb);
    return cb.hits;
}

bool PhysicsWorld::point_in_area(BodyId area, const glm::vec3& point) const {
    const BodyRec* r = _impl->find(area);
    if (!r || !r->in_world || !detail::is_finite(point)) return false;
    Transform origin = _impl->origin_of(*r);
    // The point goes from world to body frame to shape frame, so each test below can treat its
    // shape as centred and aligned to the axes.
    glm::vec3 p = origin.inverse().apply(point);
    for (const detail::ShapeEntry& s : r->shapes) {
        if (!s.enabled) continue;
        glm::vec3 l = s.local.inverse().apply(p);
        switch (s.type) {
            case ShapeType::box: {
                // Bullet stores the box shrunk by its margin; this getter adds the margin back to
                // give the full size.
                glm::vec3 h = to_glm(
                    static_cast<const btBoxShape*>(s.shape.get())->getHalfExtentsWithMargin());
                if (std::abs(l.x) <= h.x && std::abs(l.y) <= h.y && std::abs(l.z) <= h.z)
                    return true;
                break;
            }
            case ShapeType::sphere: {
                float rad = static_cast<const btSphereShape*>(s.shape.get())->getRadius();
                if (glm::dot(l, l) <= rad * rad) return true;
                break;
            }
            case ShapeType::capsule: {
                const auto* c = static_cast<const btCapsuleShape*>(s.shape.get());
                float hh = c->getHalfHeight(), rad = c->getRadius();
                // Nearest point on the capsule's inner segment. With hh = 1 and rad = 0.5, a point
                // at y = 1.4 on the axis is 0.4 from q and inside; at y = 1.6 it is 0.6 away and
                // outside.
                glm::vec3 q(0.0f, std::clamp(l.y, -hh, hh), 0.0f);
                if (glm::dot(l - q, l - q) <= rad * rad) return true;
                break;
            }
            case ShapeType::cylinder: {
                btVector3 h =
                    static_cast<const btCylinderShape*>(s.shape.get())->getHalfExtentsWithMargin();
                // make_shape builds cylinders along Y, so h.x is the radius and h.y the half
                // height.
                if (std::abs(l.y) <= h.y() && l.x * l.x + l.z * l.z <= h.x() * h.x()) return true;
                break;
            }
            case ShapeType::convex_hull:
            case ShapeType::triangle_mesh: {
                // A tiny probe sphere: the narrow phase decides.
                btSphereShape probe_shape(0.001f);
                btCollisionObject probe;
                probe.setCollisionShape(&probe_shape);
                probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(point)));
                std::vector<BodyId> none;
                OverlapCollector cb({0xFFFFFFFFu, &none, true}, &probe);
                _impl->world->contactPairTest(&probe, r->body.get(), cb);
                // The pair test covers the whole body, so a contact with, say, a box beside the
                // hull must not count for the hull. A contact whose shape is unknown does count.
                for (const OverlapHit& h : cb.hits)
                    if (h.shape < 0 || r->shapes[h.shape].type == s.type) return true;
                break;
            }
        }
    }
    return false;
}

}  // namespace engine::physics
