#pragma once

namespace engine::render {

// The "vegetation" shader kind: the standard surface of instanced trees, bushes, plants and
// leaves, with the wind moving each vertex in the mesh's own frame before the instance's
// transform, in the depth pass too (so the shadows sway along). One program; the switches are
// uniforms of the material:
//   "switches" (x grass sway, y tree sway, z leaf flutter with the tree sway, w atlas cell: the
//   texture coordinates become custom.xy + uv * custom.zw of the instance), "wind" (time,
//   strength). Each sway is phased by the instance's world position.
// The definitions go ahead of the scene shader's stages (both of them) in that kind.
extern const char* VEGETATION_DEFS;

}  // namespace engine::render
