#pragma once
#include <string>

#include "engine/assets/model_asset.h"
#include "engine/render/mesh_data.h"

namespace engine::assets {

struct TestCharacterOptions {
    bool fingers = false;  // four joints per finger: 65 bones in all instead of 23
    int segments = 1;      // rows per box side, for denser meshes in benchmarks
};

// A small humanoid made in code, rigged like the game's characters: bones named
// "mixamorigHips", "mixamorigSpine" ... "mixamorigHead", arms, forearms, hands, legs and
// feet (with the "mixamorig" prefix), facing +Z, about 1.75 m tall. Under "Armature": the
// skinned meshes "Body" (surfaces "clothes", with a small checker texture, and "skin") and
// "Head" (surface "skin", blend shape "smile"), all of boxes around the bones with rigid
// weights. Clips: "idle" (loop, 2 s), "walk" (loop, 1 s), and "wave" (once, 1.2 s: the right
// arm, a stepped hand wave and the smile).
ModelAsset build_test_character(const TestCharacterOptions& options = {});

// The test character mid-clip as one static mesh in model space (for screenshots).
render::MeshData test_character_mesh_at(const std::string& clip, double t);

}  // namespace engine::assets
