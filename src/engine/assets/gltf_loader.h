#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/assets/model_asset.h"

namespace engine::assets {

// Loads a glTF 2.0 model (.glb, or .gltf with its buffers and images in files next to it
// or in data URIs). Null, with one log line, when the file is missing or broken. Indices
// that point outside the file's arrays or buffers are refused (the part that holds them
// is dropped with a warning), never read. External files named by a .gltf must lie in its
// folder or below.
//
// What is kept: the default scene's node tree with names (unnamed nodes get "node<i>"),
// transforms and extras; meshes with their triangle surfaces (positions, normals, UVs,
// colours, tangents, joints and weights, morph targets named from the mesh's
// extras.targetNames), their materials as named MaterialDesc and textures as CpuTexture;
// skins; and animations (an extras.loop of true makes a looping clip). Cameras, lights and
// non-triangle primitives are left out.
ModelAssetRef load_model(const std::filesystem::path& path);

// The same from bytes: a .glb when they start with its magic, else glTF JSON whose
// relative files are read below `base_dir` (empty: none may be read).
ModelAssetRef load_model_from_memory(const uint8_t* data, size_t size, const std::string& name,
                                     const std::filesystem::path& base_dir = {});

}  // namespace engine::assets
