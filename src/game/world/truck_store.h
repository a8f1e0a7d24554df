#pragma once
#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/image.h"
#include "engine/render/mesh_data.h"

namespace game {

// The caches of the procedural truck and its cab interior: one per program (the App owns
// it, alive across scene reloads), so every truck built in a run shares its materials and
// wheel meshes. The first entry made under a key is the one every later request gets.
// Tests make their own and clear it.
class TruckStore {
public:
    std::map<std::string, engine::render::MaterialRef> mats;      // the truck's, by key
    std::map<std::string, engine::render::MeshRef> lathes;        // by lathe key and sign
    int lamp_n = 0;                                               // lamps numbered by the build
    std::map<std::string, engine::render::MaterialRef> cab_mats;  // the cab interior's
    engine::render::CpuTextureRef drops;                          // rain on the windscreen

    // The material cached under `key` in `cache`, made on the first request as a two-sided
    // one named `prefix` + key: see-through when the colour is, glowing in its own colour
    // when `emission` is above 0.
    static engine::render::MaterialRef cached_mat(
        std::map<std::string, engine::render::MaterialRef>& cache, const char* prefix,
        const std::string& key, const glm::vec4& color, float roughness, float metallic,
        float emission) {
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        auto m = std::make_shared<engine::render::MaterialDesc>();
        m->name = prefix + key;
        m->albedo = color;
        m->roughness = roughness;
        m->metallic = metallic;
        m->cull = engine::render::CullMode::none;
        if (color.a < 1.0f) m->transparency = engine::render::Transparency::alpha_blend;
        if (emission > 0.0f) {
            m->emission = glm::vec3(color);
            m->emission_energy = emission;
        }
        cache[key] = m;
        return m;
    }

    void clear() {
        mats.clear();
        lathes.clear();
        lamp_n = 0;
        cab_mats.clear();
        drops.reset();
    }
};

}  // namespace game
