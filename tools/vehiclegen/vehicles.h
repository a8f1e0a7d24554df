#pragma once
// The road traffic's vehicle models, built from primitives: cars, vans and lorries, each one
// node under the scene's root "traffic" with its parts as mesh children. Every vehicle faces
// +z with its wheels on y = 0; its paint is the material "npcPaint_<name>", so the game can
// give each vehicle on the road a colour of its own.
#include "engine/assets/model_asset.h"

namespace vehiclegen {

constexpr const char* FILE = "assets/vehicles/traffic.baked.glb";

// The whole scene. The same every call, to the byte once encoded.
engine::assets::ModelAsset build_traffic();

}  // namespace vehiclegen
