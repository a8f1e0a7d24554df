#pragma once
#include <cstdint>

#include "engine/render/mesh_data.h"

namespace engine::render {

// Meshes and material for the "grass" shader: one multimesh per layer whose instances carry
// (tile x, tile z, angle, rnd) as custom data and identity transforms; the vertex stage
// places each blade in a tile that follows the camera and reads the lawn mask.
//
// Material uniforms (MaterialDesc::uniforms, all vec4):
//   "lawn" (x0, z0, width, height), "tile" (x: tile size), "fade" (R0, R1, R2, R3; R3 = 0:
//   no fade-in), "shape" (Hmin, Hmax, width, 1 for cards / 0 for tufts), "wind" (time,
//   strength, direction x, direction z), "wind_simple" (x: 1), "density" (x), "sun" (xyz toward
//   the sun; zero: the scene's sun), "pusher0".."pusher5" (x, z, radius, strength), colours
//   "root", "green", "olive", "dry", "straw" (linear).
// Material textures: "lawn_mask" (R density, G height, B dryness, A tallness; linear, clamped)
//   and "trample" (R amount, GB direction); the cards' picture goes in albedo_texture.

// A tuft of three blades with `segments` segments each, made from a generator seeded `seed`.
// Vertex x is the side (-1, 0, +1), y the height fraction; uvs hold the base offset and
// uvs2 (facing, blade random).
MeshRef make_grass_tuft_mesh(int segments, uint64_t seed = 11);
// Two quads crossed at right angles (x -1..1, y 0..1) with uvs2 (facing, random).
MeshRef make_grass_card_mesh();

}  // namespace engine::render
