#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/assets/model_asset.h"

namespace engine::assets {

// Writes a ModelAsset as binary glTF: named nodes with transforms and extras, meshes with
// one primitive per surface (positions, normals, UVs, vertex colours, tangents, joints,
// weights, indices, morph targets named in the mesh's extras.targetNames), named PBR
// materials with their textures embedded as PNG, skins, and clips (looping ones carry
// extras.loop). Tracks whose target names no node are left out with a warning.
//
// encode_glb gives the file's bytes (empty on failure); write_glb writes them atomically,
// making the folder when needed, and returns false (logged) on failure.
std::vector<uint8_t> encode_glb(const ModelAsset& asset);
bool write_glb(const ModelAsset& asset, const std::filesystem::path& path);

}  // namespace engine::assets
