/*
 * Keeps what one instance of a shared mesh has of its own: the skin binding, blend-shape weights
 * and material overrides. Setting a mesh resets the weights and overrides but leaves the skin
 * alone. Joint matrices are computed on demand and cached against the skeleton's pose version. The
 * posed copy brings all of this together, so it shows the state at the moment of the call.
 */
#include "engine/assets/model_node.h"

#include "engine/anim/skeleton.h"
#include "engine/anim/skinning.h"

namespace engine::assets {

namespace {
// Lets blend_shape_name return a reference even when the index is out of range.
const std::string NO_NAME;
}

ModelNode::ModelNode(std::string name, render::MeshRef mesh) : Node3D(std::move(name)) {
    set_mesh(std::move(mesh));
}

void ModelNode::set_mesh(render::MeshRef mesh) {
    _mesh = std::move(mesh);
    _shape_names.clear();
    if (_mesh)
        for (const render::MeshSurface& s : _mesh->surfaces)
            if (s.morphs.size() > _shape_names.size()) {
                // A surface replaces the names only if it has more shapes than the best so far, so
                // the first of equals wins. With counts 2, 5, 5 the second surface names them.
                _shape_names.clear();
                for (const render::MorphTarget& m : s.morphs) _shape_names.push_back(m.name);
            }
    _weights.assign(_shape_names.size(), 0.0f);
    // Overrides are stored by surface index, which means nothing in another mesh.
    _material_overrides.clear();
    ++_weights_version;
}

void ModelNode::set_skin(anim::Skeleton* skeleton, std::vector<int> joint_bones,
                         std::vector<glm::mat4> inverse_bind) {
    _skeleton = WeakRef<anim::Skeleton>(skeleton);
    _joint_bones = std::move(joint_bones);
    _inverse_bind = std::move(inverse_bind);
    // Another skeleton may happen to have the same pose version as the cached one, so the cache
    // must be marked stale here.
    _joint_cache_version = UINT64_MAX;
}

bool ModelNode::is_skinned() const {
    return _skeleton.get() && !_joint_bones.empty();
}

// Returns a reference to the mutable cache, so a later call can change what an earlier caller
// still holds. The skeleton is held weakly: once it is freed, the result is empty.
const std::vector<glm::mat4>& ModelNode::joint_matrices() const {
    anim::Skeleton* s = _skeleton.get();
    if (!s || _joint_bones.empty()) {
        _joint_cache.clear();
        return _joint_cache;
    }
    if (_joint_cache_version != s->pose_version() || _joint_cache.size() != _joint_bones.size()) {
        s->compute_joint_matrices(_joint_bones, _inverse_bind, _joint_cache);
        _joint_cache_version = s->pose_version();
    }
    return _joint_cache;
}

glm::mat4 ModelNode::render_transform() const {
    if (anim::Skeleton* s = _skeleton.get(); s && !_joint_bones.empty())
        return s->global_transform();
    return global_transform();
}

const std::string& ModelNode::blend_shape_name(size_t index) const {
    return index < _shape_names.size() ? _shape_names[index] : NO_NAME;
}

int ModelNode::find_blend_shape(const std::string& name) const {
    for (size_t i = 0; i < _shape_names.size(); ++i)
        if (_shape_names[i] == name) return int(i);
    return -1;
}

float ModelNode::blend_shape_weight(size_t index) const {
    return index < _weights.size() ? _weights[index] : 0.0f;
}

float ModelNode::blend_shape_weight(const std::string& name) const {
    int i = find_blend_shape(name);
    return i < 0 ? 0.0f : _weights[i];
}

void ModelNode::set_blend_shape_weight(size_t index, float weight) {
    // An equal weight leaves the version alone, so code comparing blend_shape_version() sees no
    // change.
    if (index >= _weights.size() || _weights[index] == weight) return;
    _weights[index] = weight;
    ++_weights_version;
}

bool ModelNode::set_blend_shape(const std::string& name, float weight) {
    int i = find_blend_shape(name);
    if (i < 0) return false;
    set_blend_shape_weight(size_t(i), weight);
    return true;
}

void ModelNode::set_surface_material(size_t surface, render::MaterialRef material) {
    if (surface >= surface_count()) return;
    // The list stays empty until the first override. Null slots mean no override, so passing null
    // brings back the mesh's own material.
    if (_material_overrides.size() <= surface) _material_overrides.resize(surface_count());
    _material_overrides[surface] = std::move(material);
}

render::MaterialRef ModelNode::surface_material(size_t surface) const {
    if (surface < _material_overrides.size() && _material_overrides[surface])
        return _material_overrides[surface];
    // surface_count() is 0 without a mesh, so _mesh is not dereferenced then.
    return surface < surface_count() ? _mesh->surfaces[surface].material : nullptr;
}

render::MeshData ModelNode::posed_mesh() const {
    render::MeshData out;
    if (!_mesh) return out;
    out.name = _mesh->name;
    static const std::vector<glm::mat4> NO_JOINTS;
    const std::vector<glm::mat4>& joints = is_skinned() ? joint_matrices() : NO_JOINTS;
    for (size_t i = 0; i < _mesh->surfaces.size(); ++i) {
        const render::MeshSurface& src = _mesh->surfaces[i];
        render::MeshSurface s;
        s.uvs = src.uvs;
        s.colors = src.colors;
        s.indices = src.indices;
        s.material_name = src.material_name;
        s.material = surface_material(i);
        // An unskinned mesh passes an empty joint list, leaving just the blend shapes to apply.
        anim::skin_surface(src, joints, _weights, s.positions, &s.normals);
        out.surfaces.push_back(std::move(s));
    }
    return out;
}

}  // namespace engine::assets
