/*
 * Builds and searches the index-linked arrays of a model. The add functions only append, so an
 * index handed out earlier stays valid as the model grows. Links are checked against the current
 * array sizes, which means a parent, mesh or skin has to be added before a node refers to it.
 */
#include "engine/assets/model_asset.h"

#include <algorithm>

namespace engine::assets {

int ModelAsset::add_node(const std::string& node_name, int parent,
                         const anim::BonePose& transform) {
    int index = int(nodes.size());
    ModelNodeDesc n;
    n.name = node_name;
    n.transform = transform;
    // The parent must already be in the array, so a node cannot be its own parent. With 3 nodes
    // present the new index is 3, and parents 0 to 2 are accepted, while 3 or -1 makes a root.
    if (parent >= 0 && parent < index) {
        n.parent = parent;
        nodes[parent].children.push_back(index);
    } else {
        roots.push_back(index);
    }
    nodes.push_back(std::move(n));
    return index;
}

int ModelAsset::add_mesh(render::MeshData mesh) {
    meshes.push_back(std::make_shared<render::MeshData>(std::move(mesh)));
    return int(meshes.size()) - 1;
}

int ModelAsset::add_skin(SkinDesc skin) {
    skins.push_back(std::move(skin));
    return int(skins.size()) - 1;
}

void ModelAsset::add_clip(anim::AnimationClip clip) {
    clip.fit_length();
    clips.push_back(std::make_shared<anim::AnimationClip>(std::move(clip)));
}

void ModelAsset::set_node_mesh(int node, int mesh, int skin) {
    if (node < 0 || node >= int(nodes.size())) return;
    // A bad mesh or skin index is stored as -1, which clears what the node showed before; only a
    // bad node leaves everything unchanged.
    nodes[node].mesh = mesh >= 0 && mesh < int(meshes.size()) ? mesh : -1;
    nodes[node].skin = skin >= 0 && skin < int(skins.size()) ? skin : -1;
}

int ModelAsset::find_node(const std::string& node_name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == node_name) return int(i);
    return -1;
}

const anim::AnimationClip* ModelAsset::find_clip(const std::string& clip_name) const {
    for (const anim::ClipRef& c : clips)
        if (c && c->name == clip_name) return c.get();
    return nullptr;
}

glm::mat4 ModelAsset::node_global_transform(int node) const {
    glm::mat4 m(1.0f);
    // Bounded walk: a malformed parent chain cannot loop forever.
    for (size_t guard = 0; node >= 0 && node < int(nodes.size()) && guard <= nodes.size();
         ++guard) {
        // Each ancestor is multiplied on the left, so for root A and child B the result is A * B.
        // A bad index gives the identity.
        m = nodes[node].transform.matrix() * m;
        node = nodes[node].parent;
    }
    return m;
}

std::vector<render::MaterialRef> ModelAsset::collect_materials() const {
    std::vector<render::MaterialRef> out;
    for (const render::MeshRef& m : meshes) {
        if (!m) continue;
        for (const render::MeshSurface& s : m->surfaces)
            if (s.material && std::find(out.begin(), out.end(), s.material) == out.end())
                out.push_back(s.material);
    }
    return out;
}

}  // namespace engine::assets
