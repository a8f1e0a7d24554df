/*
 * Setters write the local position, rotation or scale and mark the subtree stale; no matrix is
 * built until a global value is read. global_transform() then climbs through parent_3d(),
 * refreshing stale ancestors first, and caches the product. The global setters go the other way,
 * through the inverse of the parent's global transform, and end in the local setters.
 */
#include "engine/scene/node3d.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace engine {

void Node3D::_mark_dirty() {
    // A stale node's subtree is stale already (reading a node refreshes its ancestors).
    if (_global_dirty) return;
    _global_dirty = true;
    for (const auto& c : children()) _mark_subtree_dirty(c.get());
}

void Node3D::_mark_subtree_dirty(Node* n) {
    if (n->_is_3d) {
        static_cast<Node3D*>(n)->_mark_dirty();
        return;
    }
    // A plain node has no transform to mark, but Node3Ds below it still depend on Node3Ds above
    // it, so the walk passes through.
    for (const auto& c : n->_children) _mark_subtree_dirty(c.get());
}

void Node3D::set_position(const glm::vec3& p) {
    if (p == _position) return;
    _position = p;
    _mark_dirty();
}

void Node3D::set_rotation(const glm::quat& q) {
    // Normalized before the comparison, so a rescaled copy of the current rotation counts as no
    // move.
    glm::quat n = glm::normalize(q);
    if (n == _rotation) return;
    _rotation = n;
    _mark_dirty();
}

void Node3D::set_rotation_euler(const glm::vec3& r) {
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts on a vector first: Z, X, Y about fixed axes equals Y, X, Z about
    // the node's own turning axes.
    set_rotation(qy * qx * qz);
}

void Node3D::set_scale(const glm::vec3& s) {
    if (s == _scale) return;
    _scale = s;
    _mark_dirty();
}

void Node3D::set_transform(const glm::mat4& m) {
    glm::vec3 scale, position, skew;
    glm::quat rotation;
    glm::vec4 persp;
    // Skew and perspective are discarded, so transform() does not reproduce a sheared matrix.
    glm::decompose(m, scale, rotation, position, skew, persp);
    rotation = glm::normalize(rotation);
    if (scale == _scale && rotation == _rotation && position == _position) return;
    _scale = scale;
    _rotation = rotation;
    _position = position;
    _mark_dirty();
}

glm::mat4 Node3D::transform() const {
    glm::mat4 m = glm::mat4_cast(_rotation);
    // Scaling the rotation's columns applies scale before rotation, as translation * rotation *
    // scale would.
    m[0] *= _scale.x;
    m[1] *= _scale.y;
    m[2] *= _scale.z;
    m[3] = glm::vec4(_position, 1.0f);
    return m;
}

Node3D* Node3D::parent_3d() const {
    for (Node* n = parent(); n; n = n->parent())
        if (n->_is_3d) return static_cast<Node3D*>(n);
    return nullptr;
}

const glm::mat4& Node3D::global_transform() const {
    if (!_global_dirty) return _global;
    const Node3D* p = parent_3d();
    _global = p ? p->global_transform() * transform() : transform();
    _global_dirty = false;
    // Counts recomputations, not moves: two moves between reads raise it by one.
    ++_global_stamp;
    return _global;
}

uint64_t Node3D::transform_version() const {
    // Brings a pending move into the stamp before it is returned.
    global_transform();
    return _global_stamp;
}

void Node3D::set_global_transform(const glm::mat4& m) {
    Node3D* p = parent_3d();
    set_transform(p ? glm::inverse(p->global_transform()) * m : m);
}

void Node3D::set_global_position(const glm::vec3& pos) {
    Node3D* p = parent_3d();
    // With w = 1 the parent's translation is undone too: under an unrotated parent at x = 10 with
    // scale 2, global x = 14 becomes local x = 2.
    set_position(p ? glm::vec3(glm::inverse(p->global_transform()) * glm::vec4(pos, 1.0f)) : pos);
}

glm::quat Node3D::global_rotation() const {
    glm::mat3 b(global_transform());
    // The columns still carry scale, which quat_cast would misread as rotation.
    b[0] = glm::normalize(b[0]);
    b[1] = glm::normalize(b[1]);
    b[2] = glm::normalize(b[2]);
    return glm::quat_cast(b);
}

bool Node3D::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent())
        if (n->_is_3d && !static_cast<const Node3D*>(n)->_visible) return false;
    return true;
}

}  // namespace engine
