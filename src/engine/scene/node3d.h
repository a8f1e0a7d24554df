#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/node.h"

namespace engine {

// A node with a 3D transform: position, rotation and scale relative to the nearest Node3D
// ancestor. The global transform is cached: a move marks the node and its subtree stale (a
// set to the value already held is no move), and a stale one is recomputed when read.
class Node3D : public Node {
public:
    explicit Node3D(std::string name = "Node3D") : Node(std::move(name)) { _is_3d = true; }

    const glm::vec3& position() const { return _position; }
    const glm::quat& rotation() const { return _rotation; }
    const glm::vec3& scale() const { return _scale; }
    void set_position(const glm::vec3& p);
    void set_rotation(const glm::quat& q);
    void set_rotation_euler(const glm::vec3& radians);  // applied as Y, then X, then Z
    void set_scale(const glm::vec3& s);
    void set_transform(const glm::mat4& local);
    glm::mat4 transform() const;  // local

    const glm::mat4& global_transform() const;
    glm::vec3 global_position() const { return glm::vec3(global_transform()[3]); }
    void set_global_transform(const glm::mat4& m);
    void set_global_position(const glm::vec3& p);
    glm::quat global_rotation() const;

    bool is_visible() const { return _visible; }
    void set_visible(bool v) { _visible = v; }
    bool is_visible_in_tree() const;

    Node3D* parent_3d() const;  // nearest Node3D ancestor, or null
    // Changes whenever the global transform changes (own move, an ancestor's, a reparent).
    uint64_t transform_version() const;

private:
    friend class Node;  // marks a subtree stale when it changes parent
    void _mark_dirty();
    static void _mark_subtree_dirty(Node* n);

    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _scale{1.0f};
    bool _visible = true;
    // Stale here means stale in the whole subtree: a fresh node has fresh ancestors.
    mutable glm::mat4 _global{1.0f};
    mutable bool _global_dirty = true;
    mutable uint64_t _global_stamp = 0;
};

}  // namespace engine
