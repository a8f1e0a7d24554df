#pragma once

// GLSL sources of the renderer (internal to engine/render).
namespace engine::render::glsl {

constexpr int MAX_LIGHTS = 128;        // point and spot lights per frame
constexpr int MAX_OBJECT_LIGHTS = 16;  // lights touching one draw

// Texture units.
enum Unit : int {
    UNIT_ALBEDO = 0,
    UNIT_NORMAL = 1,
    UNIT_ORM = 2,
    UNIT_SHADOW = 3,
    UNIT_AO = 4,
    UNIT_PROBE = 5,
    UNIT_CUSTOM0 = 6,  // custom shader textures follow
};

// Material flag bits (u_flags).
enum Flag : int {
    F_ALBEDO_TEX = 1,
    F_ALBEDO_SRGB = 2,
    F_NORMAL_TEX = 4,
    F_ORM_TEX = 8,
    F_VERTEX_COLORS = 16,
    F_UNSHADED = 32,
    F_SCISSOR = 64,
    F_BLEND = 128,
    F_RECEIVE_SHADOW = 256,
    F_ADDITIVE = 512,
};

extern const char* COMMON;    // UBO blocks and helpers, both stages
extern const char* SCENE_VS;  // meshes, instances, grass, particles
extern const char* SCENE_FS;  // lighting, custom kinds, depth-only
extern const char* FULLSCREEN_VS;
extern const char* SKY_VS;  // the view ray per corner
extern const char* SKY_FS;
extern const char* TONEMAP_FS;  // FXAA defined: with the anti-aliasing
extern const char* BLOOM_DOWN_FS;
extern const char* BLOOM_UP_FS;
extern const char* SSAO_FS;
extern const char* BLUR_FS;
extern const char* EASU_FS;    // with the sharpening
extern const char* FXAA_FS;    // on a picture already tone-mapped and encoded
extern const char* FXAA_EDGE;  // the edge test of both FXAA programs, before their source
extern const char* BLIT_FS;
extern const char* UI_VS;
extern const char* UI_FS_HEAD;  // a 2D shader body defines vec4 shade(vec4 color, vec2 uv)
extern const char* UI_FS_DEFAULT;

}  // namespace engine::render::glsl
