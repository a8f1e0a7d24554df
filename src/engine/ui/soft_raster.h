#pragma once
#include "engine/render/draw_list_2d.h"
#include "engine/render/image.h"

namespace engine::ui {

// Draws a 2D draw list into an RGBA image on the CPU, the way the renderer would: textures
// sampled bilinearly (repeat or clamp as the texture asks), `text` commands tinting the
// coverage in alpha, straight-alpha blending over what is there, clip rectangles. Custom
// shader commands are drawn as their plain vertex colour. For tests and headless
// screenshots; bad indices are skipped.
void rasterize(const render::DrawList2D& list, render::Image& target);

}  // namespace engine::ui
