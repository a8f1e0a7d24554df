#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"
#include "game/world/loft.h"

namespace engine {
class Node3D;
namespace assets {
class ModelNode;
}
namespace render {
class Label3D;
class RenderWorld;
}  // namespace render
}  // namespace engine

namespace game {

class TruckStore;

// The moving firm's light two-axle truck, built in code from no model file: a closed cargo
// box with two rear doors and a loading ramp, a lofted cab with a short bonnet, dual rear
// wheels, the firm's livery, 25 lamps and the cab interior. Visual only: no collision.
//
// Frame: metres, origin on the ground on the centre line, +y up, +z forward (the cab at the
// +z end), +x the truck's left (names ending in L stand at +x). Turns are Euler angles
// composed Ry * Rx * Rz (`Node3D::set_rotation_euler`).
//
// Node names other code relies on: `truck_krotovoz` (the root); `wheel_FL`, `wheel_FR`,
// `wheel_RL`, `wheel_RR` (pivots, meta `base_y`, first child `spin`); `spare`;
// `exhaust_tip`; `wiper_0`, `wiper_1` (child `sweep`); `door_rear_L`, `door_rear_R`
// (metas `yaw`, `dir`; child `leaf`); `ramp_parts`; `door_cab_L`, `door_cab_R` (meta
// `side`, hidden child `outer`); `cabin_interior`; `cab_body`, `cab_glass`, `cab_lining`;
// `mirror_crack`; the lamps "lamp_<kind>_<n>", each with a material of its own. Numeric
// metas are doubles. The plain meshes of each level are merged into `merged` nodes.
class TruckModel {
public:
    static constexpr float RZ = -11.6f;   // rear opening: hinge line, top of the ramp
    static constexpr float FZ = -7.3f;    // front wall of the cargo box
    static constexpr float FY = 0.95f;    // cargo floor height
    static constexpr float BW = 2.31f;    // outer width of the box
    static constexpr float CZ0 = -7.27f;  // rear end of the cab
    static constexpr float CZ1 = -4.62f;  // front end of the cab
    static constexpr float FA_Z = -5.45f;
    static constexpr float RA_Z = -8.95f;
    static constexpr float WR = 0.35f;  // wheel radius and axle height
    static constexpr float DW = 1.15f;  // rear door leaf width, height and thickness
    static constexpr float DH = 2.1f;
    static constexpr float DT = 0.05f;
    static constexpr float DOOR_MAX = 1.75f;  // opening angle of the rear doors
    static constexpr int LAMP_COUNT = 25;
    static constexpr const char* LAMP_KINDS[] = {"marker", "head",  "blinkL", "blinkR",
                                                 "fog",    "brake", "rev",    "tail"};

    // A new, independent tree on every call, its root at the origin and not yet in a scene.
    // The labels, lights and bead cover register in `world` when the tree enters a scene.
    // `merged_away` (optional) receives the mesh nodes the merge took away.
    static std::unique_ptr<engine::Node3D> build(TruckStore& store,
                                                 engine::render::RenderWorld& world,
                                                 int* merged_away = nullptr);

    // The building blocks, shared with the cab interior. Colours are linear RGBA.
    // The cached material of `key`: made on first request, both faces drawn, alpha-blended
    // below alpha 1, emitting its colour when `emission` > 0; later requests get it as is.
    static engine::render::MaterialRef mat(TruckStore& store, const std::string& key,
                                           const glm::vec4& color, float roughness = 0.8f,
                                           float metallic = 0.0f, float emission = 0.0f);
    // The material of a key of the truck's own table (`dirt` and `cab_out` included); an
    // unknown key gives magenta, cached under that key.
    static engine::render::MaterialRef mat_of(TruckStore& store, const std::string& key);
    static engine::assets::ModelNode* box(engine::Node3D& parent, const glm::vec3& size,
                                          const glm::vec3& pos,
                                          const engine::render::MaterialRef& m,
                                          const glm::vec3& rot = glm::vec3(0.0f));
    // A closed (z, y) profile, counter-clockwise, extruded across x over x0 -+ half_width.
    static engine::assets::ModelNode* prism(engine::Node3D& parent,
                                            const std::vector<glm::vec2>& profile_zy,
                                            float half_width, const engine::render::MaterialRef& m,
                                            float x0 = 0.0f);
    static engine::assets::ModelNode* cyl(engine::Node3D& parent, float top_radius,
                                          float bottom_radius, float height, const glm::vec3& pos,
                                          const engine::render::MaterialRef& m,
                                          const glm::vec3& rot = glm::vec3(0.0f),
                                          int segments = 16);
    // Front-only text facing +z before the yaw; lit unless `lit` is false.
    static engine::render::Label3D* label(engine::render::RenderWorld& world,
                                          engine::Node3D& parent, const std::string& text,
                                          float font_size, float pixel_size, const glm::vec4& color,
                                          const glm::vec3& pos, float yaw = 0.0f, bool lit = true);
    // A surface of revolution about x from (axial, radius) points, mirrored along x by
    // `sign`; cached by key and sign.
    static engine::render::MeshRef lathe(TruckStore& store, const std::string& key,
                                         const std::vector<glm::vec2>& profile, int segments,
                                         float sign = 1.0f);
    static engine::assets::ModelNode* mesh(engine::Node3D& parent,
                                           const engine::render::MeshRef& mesh,
                                           const glm::vec3& pos,
                                           const engine::render::MaterialRef& m);
    // An annular sector about (cz, cy), angles from +z toward +y: 2 * steps + 2 points.
    static std::vector<glm::vec2> arc_prof(float cz, float cy, float r0, float r1, float a0,
                                           float a1, int steps = 14);
    // A dark lamp box named "lamp_<kind>_<n>" with a material of its own.
    static engine::assets::ModelNode* lamp(TruckStore& store, engine::Node3D& parent,
                                           const std::string& kind, const glm::vec3& size,
                                           const glm::vec3& pos, const glm::vec3& color,
                                           const glm::vec3& rot = glm::vec3(0.0f));
    static engine::Node3D* wheel(TruckStore& store, engine::Node3D& parent, const std::string& name,
                                 const glm::vec3& pos, const std::vector<float>& offsets);
    static engine::render::MaterialRef dirt_mat(TruckStore& store);
    static engine::assets::ModelNode* quad(engine::Node3D& parent, float width, float height,
                                           const glm::vec3& pos,
                                           const engine::render::MaterialRef& m,
                                           const glm::vec3& rot = glm::vec3(0.0f));
    static std::vector<SectionKey> cab_keys(float inset = 0.0f);
    // Merges the plain single-surface meshes of each level (deepest first) into at most two
    // `merged` nodes per level, one per shadow setting, one surface per material. Leaves out
    // names beginning "lamp_" or "cab_", `ws_rain`, `mirror_crack`, meshes with children,
    // hidden ones and those of other than one surface. Returns meshes removed minus added.
    static int merge_static(engine::Node3D& node);
    static engine::Node3D* rear_door(TruckStore& store, engine::render::RenderWorld& world,
                                     engine::Node3D& root, int side);
    static engine::Node3D* ramp(TruckStore& store, engine::Node3D& root);
    static void cab_doors(TruckStore& store, engine::Node3D& root,
                          const engine::render::MaterialRef& paint,
                          const engine::render::MaterialRef& glass);

    // Linear colours from authored sRGB.
    static glm::vec4 hex(const char* srgb_hex);
    static glm::vec4 rgb(float r, float g, float b, float a = 1.0f);
};

}  // namespace game
