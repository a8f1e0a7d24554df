#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/bone_pose.h"
#include "engine/io/json.h"
#include "engine/render/mesh_data.h"

namespace engine::assets {

// One node of a model: a name, a local transform, and optionally a mesh (with a skin for a
// skinned one). Indices refer to the arrays of the owning ModelAsset; -1 means none.
struct ModelNodeDesc {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    anim::BonePose transform;
    int mesh = -1;
    int skin = -1;
    std::vector<float> morph_weights;  // default blend-shape weights; may be empty
    json extras;                       // free-form data; null when none
};

// Joints (node indices) that deform a skinned mesh, with their inverse bind matrices
// (model space of the mesh to the joint's space at bind time).
struct SkinDesc {
    std::string name;
    std::vector<int> joints;
    std::vector<glm::mat4> inverse_bind;  // one per joint
};

// A model or prebuilt scene as plain CPU data: the node tree, meshes (with materials and
// textures reachable from their surfaces), skins and clips. Loaded from glTF, or built in
// code and written to .glb. Shared read-only between the instances made from it.
//
// Node order: parents need not come first; `roots` lists the top nodes in scene order.
struct ModelAsset {
    std::string name;  // the file name without extension, for instance "hobo"
    std::vector<ModelNodeDesc> nodes;
    std::vector<int> roots;
    std::vector<render::MeshRef> meshes;
    std::vector<SkinDesc> skins;
    std::vector<anim::ClipRef> clips;

    // Builder. add_node with a bad parent makes a root node. Return the new index.
    int add_node(const std::string& node_name, int parent = -1,
                 const anim::BonePose& transform = {});
    int add_mesh(render::MeshData mesh);
    int add_skin(SkinDesc skin);
    void add_clip(anim::AnimationClip clip);
    // A node showing a mesh (and skinned by `skin` when not -1). Bad indices are ignored.
    void set_node_mesh(int node, int mesh, int skin = -1);

    int find_node(const std::string& node_name) const;  // first of that name, or -1
    const anim::AnimationClip* find_clip(const std::string& clip_name) const;
    // The node's transform relative to the model root (the product of its ancestors).
    glm::mat4 node_global_transform(int node) const;
    // Every distinct material used by the meshes, in first-use order.
    std::vector<render::MaterialRef> collect_materials() const;
};
using ModelAssetRef = std::shared_ptr<const ModelAsset>;

}  // namespace engine::assets
