#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animation_player.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"

namespace engine::anim {
class Skeleton;
}

namespace engine::assets {

// A node that shows a mesh of a model: the shared MeshData, optionally skinned by a
// skeleton, with per-instance blend-shape weights, material overrides and render flags.
// The renderer draws mesh() at render_transform(); a skinned mesh is deformed by
// joint_matrices() (skeleton space, which render_transform() then places in the world).
class ModelNode : public Node3D, public anim::BlendShapeTarget {
public:
    explicit ModelNode(std::string name = "ModelNode", render::MeshRef mesh = nullptr);

    const render::MeshRef& mesh() const { return _mesh; }
    void set_mesh(render::MeshRef mesh);

    // Skin: joint j follows bone joint_bones[j] of the skeleton (-1: none, identity).
    void set_skin(anim::Skeleton* skeleton, std::vector<int> joint_bones,
                  std::vector<glm::mat4> inverse_bind);
    bool is_skinned() const;  // a skin bound to a skeleton that still exists
    anim::Skeleton* skeleton() const { return _skeleton.get(); }
    const std::vector<int>& joint_bones() const { return _joint_bones; }
    const std::vector<glm::mat4>& inverse_bind() const { return _inverse_bind; }
    // Skinning matrices of the skeleton's current pose, recomputed when the pose changed.
    // Empty when not skinned.
    const std::vector<glm::mat4>& joint_matrices() const;
    // Where the mesh's (skinned) vertices are placed: the skeleton's global transform for a
    // skinned mesh (its own node transform does not apply), else this node's.
    glm::mat4 render_transform() const;

    // Blend shapes, named by the mesh's first surface that has them.
    size_t blend_shape_count() const override { return _weights.size(); }
    const std::string& blend_shape_name(size_t index) const;  // "" when out of range
    int find_blend_shape(const std::string& name) const;      // -1 when absent
    float blend_shape_weight(size_t index) const;
    float blend_shape_weight(const std::string& name) const;           // 0 when absent
    void set_blend_shape_weight(size_t index, float weight) override;  // out of range: ignored
    bool set_blend_shape(const std::string& name, float weight);       // false when absent
    const std::vector<float>& blend_shape_weights() const { return _weights; }
    uint64_t blend_shape_version() const { return _weights_version; }

    // Per-instance materials: an override, else the surface's own (may be null).
    void set_surface_material(size_t surface, render::MaterialRef material);
    render::MaterialRef surface_material(size_t surface) const;
    size_t surface_count() const { return _mesh ? _mesh->surfaces.size() : 0; }

    uint32_t layers() const { return _layers; }  // render layer bits, 1 by default
    void set_layers(uint32_t bits) { _layers = bits; }
    bool casts_shadow() const { return _cast_shadow; }
    void set_cast_shadow(bool on) { _cast_shadow = on; }

    // A static copy of the mesh as it looks now (blend shapes and skin applied), in the
    // space of render_transform(); joints, weights and blend shapes are dropped.
    render::MeshData posed_mesh() const;

private:
    render::MeshRef _mesh;
    WeakRef<anim::Skeleton> _skeleton;
    std::vector<int> _joint_bones;
    std::vector<glm::mat4> _inverse_bind;
    mutable std::vector<glm::mat4> _joint_cache;
    mutable uint64_t _joint_cache_version = UINT64_MAX;
    std::vector<float> _weights;
    std::vector<std::string> _shape_names;
    uint64_t _weights_version = 1;
    std::vector<render::MaterialRef> _material_overrides;
    uint32_t _layers = 1;
    bool _cast_shadow = true;
};

}  // namespace engine::assets
