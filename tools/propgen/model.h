#pragma once
// A prop model under construction: named parts (each its own mesh node, so the game can
// find and recolour a part by its mesh) and named materials.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/model_asset.h"
#include "engine/render/image.h"
#include "game/props/mesh_build.h"

namespace propgen {

using Place = game::MeshBuild::Place;

class Model {
public:
    // The part of that name, made on first use.
    game::MeshBuild& part(const std::string& name);
    // A material of the model: an sRGB hex colour, roughness and metalness; an optional
    // texture. A name used by a part without being defined here gets a neutral grey.
    void mat(const std::string& name, const char* hex, float roughness = 0.8f,
             float metallic = 0.0f, engine::render::CpuTextureRef texture = nullptr,
             float alpha = 1.0f);
    bool has_mat(const std::string& name) const { return _mats.count(name) > 0; }

    engine::assets::ModelAsset finish(const std::string& id);

private:
    std::vector<std::pair<std::string, game::MeshBuild>> _parts;
    std::map<std::string, engine::render::MaterialRef> _mats;
};

// Text rasterised with FreeType in dark ink on a label of the given size and colours;
// lines are split at '\n'. An unreadable font gives the plain label (logged once).
engine::render::Image label_image(const std::string& text, int w, int h, glm::u8vec4 paper,
                                  glm::u8vec4 ink, int px);

glm::quat rot_x(float a);
glm::quat rot_y(float a);
glm::quat rot_z(float a);

}  // namespace propgen
