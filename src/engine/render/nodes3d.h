#pragma once
#include <string>
#include <vector>

#include "engine/render/render_world.h"
#include "engine/scene/node3d.h"

namespace engine::render {

// Base of the scene nodes that show something in a RenderWorld. The node registers its entry
// when it enters the tree and removes it when it leaves (or is freed); while in the tree, every
// RenderWorld::sync() (the renderer runs it before each frame) pushes its global transform
// and visibility when they changed. The world must outlive the node. Subclasses that override
// enter_tree/exit_tree must call the base versions.
class VisualNode3D : public Node3D {
public:
    ~VisualNode3D() override;
    void enter_tree() override;
    void exit_tree() override;
    RenderWorld& world() const { return _world; }
    bool is_registered() const { return _registered; }

protected:
    VisualNode3D(RenderWorld& world, std::string name);
    virtual void _create() = 0;
    virtual void _destroy() = 0;
    virtual void _place(const glm::mat4& global, bool visible) = 0;
    void _sync(bool force);

private:
    RenderWorld& _world;
    SyncId _sync_id;
    bool _registered = false;
    uint64_t _seen_version = 0;
    bool _seen_visible = false;
};

// A mesh. The description's transform and visibility are taken from the node.
class MeshInstance3D : public VisualNode3D {
public:
    explicit MeshInstance3D(RenderWorld& world, MeshInstanceDesc desc = {},
                            std::string name = "MeshInstance3D");
    ~MeshInstance3D() override;

    void set_mesh(MeshRef mesh);
    const MeshRef& mesh() const { return _desc.mesh; }
    void set_material_override(MaterialRef material);
    const MaterialRef& material_override() const { return _desc.material; }
    void set_surface_material(size_t surface, MaterialRef material);
    MaterialRef surface_material(size_t surface) const;
    void set_layers(uint32_t layers);
    uint32_t layers() const { return _desc.layers; }
    void set_cast_shadow(bool cast);
    bool casts_shadow() const { return _desc.cast_shadow; }
    void set_custom_aabb(const Aabb& box);
    void set_visibility_range(float begin, float end);
    const MeshInstanceDesc& desc() const { return _desc; }
    void set_desc(const MeshInstanceDesc& desc);
    MeshInstanceId id() const { return _id; }

protected:
    void _create() override;
    void _destroy() override;
    void _place(const glm::mat4& global, bool visible) override;

private:
    void _push();
    MeshInstanceDesc _desc;
    MeshInstanceId _id;
};

// A light; its node's -Z axis is the direction it shines.
class Light3D : public VisualNode3D {
public:
    explicit Light3D(RenderWorld& world, LightDesc desc = {}, std::string name = "Light3D");
    ~Light3D() override;
    void set_color(const glm::vec3& color);
    void set_energy(float energy);
    float energy() const { return _desc.energy; }
    void set_range(float range);
    void set_shadows(bool on);
    const LightDesc& desc() const { return _desc; }
    void set_desc(const LightDesc& desc);
    LightId id() const { return _id; }

protected:
    void _create() override;
    void _destroy() override;
    void _place(const glm::mat4& global, bool visible) override;

private:
    void _push();
    LightDesc _desc;
    LightId _id;
};

class OmniLight3D : public Light3D {
public:
    explicit OmniLight3D(RenderWorld& world, float range = 5.0f, std::string name = "OmniLight3D");
};
class SpotLight3D : public Light3D {
public:
    explicit SpotLight3D(RenderWorld& world, float range = 5.0f, float angle_deg = 45.0f,
                         std::string name = "SpotLight3D");
};
class DirectionalLight3D : public Light3D {
public:
    explicit DirectionalLight3D(RenderWorld& world, std::string name = "DirectionalLight3D");
};

// A camera; looks along its -Z axis. make_current() before or after entering the tree.
class Camera3D : public VisualNode3D {
public:
    explicit Camera3D(RenderWorld& world, CameraDesc desc = {}, std::string name = "Camera3D");
    ~Camera3D() override;
    void make_current();
    bool is_current() const;
    void set_fov(float fov_y_deg);
    float fov() const { return _desc.fov_y_deg; }
    void set_far(float far);
    void set_near(float near);
    void set_cull_mask(uint32_t mask);
    uint32_t cull_mask() const { return _desc.cull_mask; }
    const CameraDesc& desc() const { return _desc; }
    CameraId id() const { return _id; }

protected:
    void _create() override;
    void _destroy() override;
    void _place(const glm::mat4& global, bool visible) override;

private:
    void _push();
    CameraDesc _desc;
    CameraId _id;
    bool _want_current = false;
};

// Instances of one mesh. Instance data set before the node enters the tree is kept and sent
// when it does. Out-of-range indices are ignored.
class MultiMeshInstance3D : public VisualNode3D {
public:
    MultiMeshInstance3D(RenderWorld& world, MultiMeshDesc desc, int instance_count,
                        std::string name = "MultiMeshInstance3D");
    ~MultiMeshInstance3D() override;
    int instance_count() const { return int(_transforms.size()); }
    void set_instance_count(int count);  // resets every instance
    void set_instance_transform(int index, const glm::mat4& transform);
    void set_instance_color(int index, const glm::vec4& color);
    void set_instance_custom(int index, const glm::vec4& custom);
    void set_visible_instance_count(int count);  // -1: all
    int visible_instance_count() const { return _visible_count; }
    void set_material(MaterialRef material);
    const MultiMeshDesc& desc() const { return _desc; }
    MultiMeshId id() const { return _id; }

protected:
    void _create() override;
    void _destroy() override;
    void _place(const glm::mat4& global, bool visible) override;

private:
    MultiMeshDesc _desc;
    MultiMeshId _id;
    std::vector<glm::mat4> _transforms;
    std::vector<glm::vec4> _colors;
    std::vector<glm::vec4> _customs;
    int _visible_count = -1;
};

// Text in 3D (see LabelDesc).
class Label3D : public VisualNode3D {
public:
    explicit Label3D(RenderWorld& world, LabelDesc desc = {}, std::string name = "Label3D");
    ~Label3D() override;
    void set_text(const std::string& text);
    const std::string& text() const { return _desc.text; }
    void set_color(const glm::vec4& color);
    const LabelDesc& desc() const { return _desc; }
    void set_desc(const LabelDesc& desc);
    LabelId id() const { return _id; }

protected:
    void _create() override;
    void _destroy() override;
    void _place(const glm::mat4& global, bool visible) override;

private:
    void _push();
    LabelDesc _desc;
    LabelId _id;
};

}  // namespace engine::render
