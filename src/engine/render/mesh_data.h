#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace engine::render {

// Axis-aligned box; empty when min > max.
struct Aabb {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};
    bool empty() const { return min.x > max.x; }
    void expand(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return empty() ? glm::vec3(0) : max - min; }
};

enum class Transparency { opaque, alpha_blend, alpha_scissor };
enum class CullMode { back, none, front };

// What a surface looks like: a physically based material, or a custom shader by name with
// its uniforms. Plain data: the renderer builds its GPU state from it, the assets loader and
// the game's materials library fill it.
struct MaterialDesc {
    std::string name;
    glm::vec4 albedo{1.0f};        // linear RGB + alpha
    CpuTextureRef albedo_texture;  // null: none
    CpuTextureRef normal_texture;
    CpuTextureRef orm_texture;  // occlusion, roughness, metalness in R, G, B
    float roughness = 1.0f;
    float metallic = 0.0f;
    glm::vec3 emission{0.0f};  // linear RGB
    float emission_energy = 0.0f;
    glm::vec2 uv_scale{1.0f};
    glm::vec2 uv_offset{0.0f};
    Transparency transparency = Transparency::opaque;
    float alpha_cutoff = 0.5f;
    CullMode cull = CullMode::back;
    bool unshaded = false;
    bool blend_additive = false;  // with alpha_blend: added onto what lies behind
    bool vertex_colors = false;   // multiply albedo by the vertex colour
    bool depth_write = true;
    bool depth_test = true;
    bool cast_shadow = true;
    bool receive_shadow = true;
    int render_priority = 0;  // transparent surfaces: higher draws later, before depth order
    // Custom shader kind: a name the renderer knows ("grass", "puddle", "particles", ...),
    // with named uniforms (scalars are x of a vec4) and textures.
    std::string shader;
    std::map<std::string, glm::vec4> uniforms;
    std::map<std::string, CpuTextureRef> textures;
};
using MaterialRef = std::shared_ptr<MaterialDesc>;

// One blend shape of a surface: offsets added with a weight.
struct MorphTarget {
    std::string name;
    std::vector<glm::vec3> positions;  // deltas, one per vertex
    std::vector<glm::vec3> normals;    // may be empty
};

// Triangles with one material. Optional arrays are empty or have one entry per vertex.
struct MeshSurface {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> uvs2;  // a second coordinate pair (custom shaders read it)
    std::vector<glm::vec4> colors;
    std::vector<glm::vec4> tangents;   // xyz + handedness
    std::vector<glm::u16vec4> joints;  // skinning: bone indices into the skin's joint list
    std::vector<glm::vec4> weights;
    std::vector<uint32_t> indices;  // triangle list; empty: non-indexed
    std::vector<MorphTarget> morphs;
    std::string material_name;  // as authored; the game's library may replace it
    MaterialRef material;       // may be null: the renderer's default

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const {
        return indices.empty() ? positions.size() / 3 : indices.size() / 3;
    }
};

struct MeshData {
    std::string name;
    std::vector<MeshSurface> surfaces;
    Aabb custom_aabb;      // when not empty, used for culling instead of the computed box
    uint64_t version = 1;  // bump (touch) after editing the arrays so the renderer re-uploads
    Aabb compute_aabb() const;
    void touch() { ++version; }
};
using MeshRef = std::shared_ptr<MeshData>;

}  // namespace engine::render
