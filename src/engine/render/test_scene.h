#pragma once
#include <glm/glm.hpp>

#include "engine/render/draw_list_2d.h"
#include "engine/render/render_world.h"

namespace engine::render {

struct RenderTestScene {
    CameraId camera;
    LightId sun;
    MultiMeshId grass;
    LabelId label;
    ProbeId probe;
    int point_lights = 0;
};

// A small sunny yard that shows the renderer's features: a lit floor with sun shadows,
// coloured boxes, a glass pane in front of a red box, a shelter with two emissive bulbs and
// their point lights, pillars fading into fog, a patch of instanced grass, a chrome box in a
// reflection probe, a few particles and a Cyrillic label. The camera becomes current.
// `quality` is applied to the world ("low", "medium", "high", "ultra").
RenderTestScene build_render_test_scene(RenderWorld& world, const std::string& quality = "high");

// A few 2D rectangles (a panel, a bar and a textured swatch) for a frame of `size` pixels.
void build_render_test_overlay(DrawList2D& list, glm::ivec2 size);

}  // namespace engine::render
