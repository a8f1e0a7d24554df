#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/model_asset.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"

namespace engine::assets {

// Builds scene nodes from a model: a Node3D root named after the asset holding the node
// tree. Nodes with a mesh become ModelNode (sharing the asset's MeshData), others Node3D;
// a node's extras go to its meta "extras" (a json). The joints of the skins become the
// bones of a Skeleton node (named "Skeleton") put where the topmost joint was; nodes
// hanging from a bone ride a BoneAttachment under it. With clips, an AnimationPlayer
// named "AnimationPlayer" is added under the root (nothing plays until asked).
std::unique_ptr<Node3D> instantiate_model(const ModelAsset& asset);

// load_model + instantiate_model. A missing or broken file gives an empty Node3D named
// after the file (the loader has logged why).
std::unique_ptr<Node3D> load_model_scene(const std::filesystem::path& path);

// Every ModelNode below `root`, as it looks now (skins and blend shapes applied), merged
// into one static mesh in the root's space. Hidden nodes are left out. For screenshots
// and checks of a pose.
render::MeshData bake_posed_mesh(const Node3D& root);

// The asset instantiated, its clip played from the start for `t` seconds, and baked into
// one static mesh in model space. An unknown clip gives the rest pose (and a log line).
render::MeshData pose_model_mesh(const ModelAsset& asset, const std::string& clip, double t);

}  // namespace engine::assets
