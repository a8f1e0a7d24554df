#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"

namespace game {

// One keyed cross-section of a lofted shell, in metres in the section's frame (x across,
// y up, centre line at x = 0). A parameter a partial key leaves out is taken from the key
// before it (`Loft::keys_from`).
struct SectionKey {
    float z = 0.0f;
    float yb = 0.0f;    // sill line
    float yt = 0.0f;    // roof at the centre line
    float belt = 0.0f;  // where the lower side meets the glass house
    float hw = 0.0f;    // half-width of the lower side
    float hwt = 0.0f;   // half-width at the top of the glass-house side
    float rb = 0.0f;    // sill corner radius
    float rt = 0.0f;    // roof corner radius
    float tuck = 0.0f;  // how far inside hw the sill corner starts
};

// A key that gives only some parameters; z is always given.
struct PartialKey {
    float z = 0.0f;
    std::optional<float> yb, yt, belt, hw, hwt, rb, rt, tuck;
};

// The parameters sampled at one z, the belt clamped under the roof, and the sill height
// after the wheel arches.
struct Section : SectionKey {
    float yb_arch = 0.0f;
};

struct LoftArch {
    float z = 0.0f, y = 0.0f, r = 0.0f;  // centre along the vehicle, centre height, radius
};

// Side windows between z0 and z1; the windscreen between ws_z0 and ws_z1, |x| < ws_x.
struct GlassZones {
    float z0 = 0.0f, z1 = 0.0f, ws_z0 = 0.0f, ws_z1 = 0.0f, ws_x = 0.0f;
};

struct LoftSpec {
    std::vector<SectionKey> keys;  // ascending in z, full (see keys_from)
    std::vector<LoftArch> arches;
    float step = 0.06f;  // station spacing
    int ring = 16;       // points per half outline
    std::optional<GlassZones> glass;
};

// `body`: the side shell (surface 0) and the two end caps (surface 1). `glass`: one surface,
// or null when no quad fell into a glass zone.
struct LoftResult {
    engine::render::MeshRef body;
    engine::render::MeshRef glass;
};

// Turns keyed cross-sections along z into a closed shell: a rounded outline per station,
// the sill lifted over the arches, window quads split off into glass. Stateless.
class Loft {
public:
    static std::vector<SectionKey> keys_from(const std::vector<PartialKey>& partial);
    // One parameter (a member of SectionKey) at z, eased between keys; clamped to the ends.
    // An empty key list gives 0.
    static float sample(const std::vector<SectionKey>& keys, float z, float SectionKey::*param);
    static Section sec(const std::vector<SectionKey>& keys, const std::vector<LoftArch>& arches,
                       float z);
    // The station z values of a loft, ascending, each once.
    static std::vector<float> stations(const LoftSpec& spec);
    // Fewer than two keys give empty meshes.
    static LoftResult build(const LoftSpec& spec);

    static float smooth(float u) { return u * u * (3.0f - 2.0f * u); }
    // From the bottom centre up the +x side to the top centre: `ring` points (ring >= 12).
    static std::vector<glm::vec2> half(const Section& s, int ring);
    // The closed outline, counter-clockwise seen from +z: 2 * ring - 2 points.
    static std::vector<glm::vec2> full_ring(const Section& s, int ring);
    static bool is_glass(const glm::vec3& centre, const Section& s, const GlassZones& zones);
};

}  // namespace game
