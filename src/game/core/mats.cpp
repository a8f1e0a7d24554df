/*
 * Turns material names and JSON descriptions into render materials, with colours converted from
 * sRGB hex to linear. Lookups by name go through `get_mat`, which answers from the store's cache
 * and otherwise has `_build` make the material and caches it. `from_desc` takes that path for
 * known names and builds an uncached material for the rest. `scan` uses the same cache and never
 * replaces an entry, so it must run before a name is first requested if the world's material is to
 * win over the built-in one.
 */
#include "game/core/mats.h"

#include <cmath>

#include "engine/core/log.h"

namespace game {
namespace js = engine::js;
using engine::json;
using engine::render::CullMode;
using engine::render::MaterialDesc;
using engine::render::MaterialRef;
using engine::render::Transparency;

namespace {

constexpr const char* TAG = "mats";
// The limit at which blending stops: `_build` blends a flat row only when its opacity is below
// this.
constexpr float OPAQUE = 1.0f;

// Expects a channel in 0..1. The curve is linear near black and a power above it: 128/255, about
// 0.502, becomes about 0.216.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Both letter cases are accepted. The -1 for any other character is what makes `parse_color`
// reject the whole string.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

glm::vec4 color_or(std::string_view hex, const glm::vec4& def) {
    return Mats::parse_color(hex).value_or(def);
}

// For the colour literals of the tables: a malformed one gives opaque white without a warning.
glm::vec4 hex_linear(const char* hex) {
    return color_or(hex, glm::vec4(1.0f));
}

MaterialRef make(const std::string& name) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = name;
    return m;
}

// The specials, built by rule: translucent ones with an opacity, emissive ones with an
// emission colour and energy (and a roughness only where one is given).
struct Special {
    const char* name;
    const char* albedo;
    float opacity;         // translucent when above 0
    float roughness;       // below 0: the material's default
    const char* emission;  // emissive when set
    float energy;
    // Read only for rows with an opacity above 0: true culls back faces, false draws both sides.
    bool front_only;
    float metallic;
};
constexpr Special SPECIAL_ROWS[] = {
    {"glass", "#cfe3ea", 0.22f, 0.04f, nullptr, 0.0f, false, 0.0f},
    {"glassFrosted", "#dfe8ea", 0.6f, 0.4f, nullptr, 0.0f, false, 0.0f},
    {"water", "#5d879e", 0.7f, 0.04f, nullptr, 0.0f, true, 0.1f},
    {"bulbOn", "#fff4d6", 0.0f, 0.3f, "#ffd9a0", 6.0f, false, 0.0f},
    {"bulbOff", "#bdb8ad", 0.8f, 0.2f, nullptr, 0.0f, true, 0.0f},
    {"burnerOn", "#3a1a10", 0.0f, 0.6f, "#ff4a1a", 3.0f, false, 0.0f},
    {"ledGreen", "#1f6b2e", 0.0f, -1.0f, "#3dff6a", 2.5f, false, 0.0f},
    {"ledRed", "#6b1f1f", 0.0f, -1.0f, "#ff3a2a", 2.5f, false, 0.0f},
    {"windowLit", "#2a2a20", 0.0f, -1.0f, "#ffcf7a", 1.2f, false, 0.0f},
};

bool build_special(MaterialDesc& m, const std::string& name) {
    for (const Special& row : SPECIAL_ROWS) {
        if (name != row.name) continue;
        m.albedo = hex_linear(row.albedo);
        if (row.roughness >= 0.0f) m.roughness = row.roughness;
        m.metallic = row.metallic;
        // An opacity of 0 means opaque here, not invisible: "bulbOn" keeps the alpha 1 of its
        // six-digit colour, while "glass" gets alpha 0.22 and blending.
        if (row.opacity > 0.0f) {
            m.albedo.a = row.opacity;
            m.transparency = Transparency::alpha_blend;
            m.cull = row.front_only ? CullMode::back : CullMode::none;
        }
        if (row.emission) {
            m.emission = glm::vec3(hex_linear(row.emission));
            m.emission_energy = row.energy;
        }
        return true;
    }
    return false;
}

// The result points into the static table, so it stays valid after the call; null means the name
// has no row.
const Mats::FlatRow* find_flat(const std::string& name) {
    for (const Mats::FlatRow& row : Mats::FLAT)
        if (name == row.name) return &row;
    return nullptr;
}

// Reads the public name list, not `SPECIAL_ROWS`, so a new special needs an entry in both. With
// only a list entry `has` would say yes and `_build` would still give magenta.
bool is_special(const std::string& name) {
    for (const char* s : Mats::SPECIALS)
        if (name == s) return true;
    return false;
}

}  // namespace

// Colours of a worn Soviet-era flat and its yard: enamel and tiles gone slightly yellow,
// whitewashed plaster, oil-painted stairwell green, grey concrete, faded play equipment.
const std::array<Mats::FlatRow, Mats::FLAT_COUNT> Mats::FLAT = {{
    {"white", "#ecebe6", 0.35f, 0.0f, OPAQUE},
    {"enamel", "#f0ede4", 0.2f, 0.0f, OPAQUE},
    {"ceramic", "#e6e1d4", 0.15f, 0.0f, OPAQUE},
    {"chrome", "#d8dde2", 0.12f, 1.0f, OPAQUE},
    {"steel", "#9aa0a6", 0.35f, 1.0f, OPAQUE},
    {"darkMetal", "#3a3d40", 0.5f, 0.7f, OPAQUE},
    {"brass", "#b5913e", 0.3f, 1.0f, OPAQUE},
    {"blackPlastic", "#1c1c1e", 0.5f, 0.0f, OPAQUE},
    {"greyPlastic", "#8a8c8e", 0.55f, 0.0f, OPAQUE},
    {"whitePlastic", "#e4e1d8", 0.45f, 0.0f, OPAQUE},
    {"redPlastic", "#b8322a", 0.45f, 0.0f, OPAQUE},
    {"rubber", "#222222", 0.9f, 0.0f, OPAQUE},
    {"soil", "#4a3a2a", 1.0f, 0.0f, OPAQUE},
    {"leaf", "#4d7a32", 0.8f, 0.0f, OPAQUE},
    {"leafYellow", "#c9a43a", 0.8f, 0.0f, OPAQUE},
    {"leafOrange", "#c46a2a", 0.8f, 0.0f, OPAQUE},
    {"skin", "#e0b394", 0.6f, 0.0f, OPAQUE},
    {"skinRed", "#d88a74", 0.6f, 0.0f, OPAQUE},
    {"suit", "#2d3038", 0.7f, 0.0f, OPAQUE},
    {"shirt", "#e9e6dc", 0.8f, 0.0f, OPAQUE},
    {"tie", "#7a1e22", 0.5f, 0.0f, OPAQUE},
    {"hair", "#3b2a1e", 0.7f, 0.0f, OPAQUE},
    {"beard", "#5a4a3a", 0.85f, 0.0f, OPAQUE},
    {"jeans", "#3c5474", 0.85f, 0.0f, OPAQUE},
    {"tshirt", "#6a7a5a", 0.9f, 0.0f, OPAQUE},
    {"coat", "#4a4038", 0.9f, 0.0f, OPAQUE},
    {"beanie", "#7a2a2a", 0.95f, 0.0f, OPAQUE},
    {"shoe", "#2a2420", 0.6f, 0.0f, OPAQUE},
    {"stuffing", "#efe9dc", 1.0f, 0.0f, OPAQUE},
    {"foam", "#e4d9a8", 1.0f, 0.0f, OPAQUE},
    {"paintGreen", "#6f9a7e", 0.6f, 0.0f, OPAQUE},
    {"rail", "#27302d", 0.5f, 0.6f, OPAQUE},
    {"handrail", "#5a3a24", 0.5f, 0.0f, OPAQUE},
    {"plaster", "#d8d0bf", 0.95f, 0.0f, OPAQUE},
    {"concreteDark", "#77736b", 0.9f, 0.0f, OPAQUE},
    {"curb", "#a8a49a", 0.9f, 0.0f, OPAQUE},
    {"containerGreen", "#3f5a3a", 0.7f, 0.4f, OPAQUE},
    {"brownGlass", "#5a3210", 0.1f, 0.0f, 0.85f},
    {"greenGlass", "#1f4a2a", 0.1f, 0.0f, 0.85f},
    {"extRed", "#c0201a", 0.35f, 0.1f, OPAQUE},
    {"yellowPaint", "#e0b53a", 0.6f, 0.1f, OPAQUE},
    {"bluePaint", "#3a66a8", 0.6f, 0.1f, OPAQUE},
    {"redPaint", "#b83a2e", 0.6f, 0.1f, OPAQUE},
    {"orangePaint", "#d9722a", 0.6f, 0.1f, OPAQUE},
    {"brick", "#9a5a42", 0.95f, 0.0f, OPAQUE},
    {"screenOff", "#0b0d10", 0.1f, 0.2f, OPAQUE},
    {"black", "#0a0a0a", 0.6f, 0.0f, OPAQUE},
    {"towel", "#c8d8e0", 1.0f, 0.0f, OPAQUE},
    {"duck", "#f2c81e", 0.35f, 0.0f, OPAQUE},
    {"cream", "#f0e6c8", 0.5f, 0.0f, OPAQUE},
    {"teddy", "#8a5a32", 1.0f, 0.0f, OPAQUE},
    {"banana", "#e8cf3a", 0.6f, 0.0f, OPAQUE},
    {"fish", "#9a8a5a", 0.5f, 0.1f, OPAQUE},
    {"bread", "#c08a4a", 0.9f, 0.0f, OPAQUE},
    {"sock", "#5a5a62", 1.0f, 0.0f, OPAQUE},
    {"toast", "#b8743a", 0.9f, 0.0f, OPAQUE},
    {"carWhite", "#e4e4e0", 0.3f, 0.3f, OPAQUE},
    {"carRed", "#a82a22", 0.3f, 0.3f, OPAQUE},
    {"carBeige", "#c8b48a", 0.35f, 0.3f, OPAQUE},
    {"carBlue", "#2a4a7a", 0.3f, 0.3f, OPAQUE},
    {"tire", "#1a1a1a", 0.9f, 0.0f, OPAQUE},
    {"darkGlass", "#1a2128", 0.08f, 0.3f, OPAQUE},
    {"lampShade", "#d9c79a", 0.9f, 0.0f, OPAQUE},
    {"guitar", "#a0622a", 0.35f, 0.0f, OPAQUE},
    {"radio", "#5a3a26", 0.5f, 0.0f, OPAQUE},
    {"playRed", "#c23b2e", 0.6f, 0.2f, OPAQUE},
    {"playBlue", "#2f63a8", 0.6f, 0.2f, OPAQUE},
    {"playYellow", "#e2b52e", 0.6f, 0.2f, OPAQUE},
    {"sandbox", "#c9b27a", 1.0f, 0.0f, OPAQUE},
    {"ash", "#5a5650", 1.0f, 0.0f, OPAQUE},
    {"charred", "#1a1512", 1.0f, 0.0f, OPAQUE},
    {"ropeMetal", "#55595c", 0.6f, 0.8f, OPAQUE},
}};

MaterialRef MatsStore::find(const std::string& name) const {
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second;
}

std::optional<glm::vec4> Mats::parse_color(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // Counted after at most one "#" is dropped. An empty string or a four-digit form fails here,
    // and the check also keeps the loop below inside `d`.
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    int d[8] = {};
    for (size_t i = 0; i < hex.size(); ++i)
        if ((d[i] = hex_digit(hex[i])) < 0) return std::nullopt;
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (hex.size() == 3) {
        // Times 17 doubles the digit: "a" is 10 * 17 = 170, the same as "aa".
        for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(d[i] * 17) / 255.0f;
    } else {
        // Runs three times for six digits, leaving alpha at 1, and four times for eight.
        for (size_t i = 0; i < hex.size() / 2; ++i)
            c[i] = static_cast<float>(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f;
    }
    // Alpha is a blend factor, not a colour, so it skips the sRGB curve: "80" stays 128/255.
    return glm::vec4(srgb_to_linear(c[0]), srgb_to_linear(c[1]), srgb_to_linear(c[2]), c[3]);
}

void Mats::scan(MatsStore& store, const std::vector<NamedMaterial>& materials) {
    for (const NamedMaterial& m : materials) {
        if (!m.material || m.name.empty()) continue;
        store.cache.emplace(m.name, m.material);  // keeps the first of a name
    }
}

void Mats::scan_meshes(MatsStore& store, const std::vector<engine::render::MeshRef>& meshes) {
    std::vector<NamedMaterial> found;
    for (const auto& mesh : meshes) {
        if (!mesh) continue;
        for (const auto& s : mesh->surfaces) {
            if (!s.material) continue;
            // A surface with neither name still gets in here; `scan` then drops it for its empty
            // name.
            found.push_back(
                {s.material->name.empty() ? s.material_name : s.material->name, s.material});
        }
    }
    scan(store, found);
}

// Checks without building, so asking about an unknown name neither warns nor caches anything.
bool Mats::has(const MatsStore& store, const std::string& name) {
    return store.cache.count(name) > 0 || find_flat(name) || is_special(name);
}

MaterialRef Mats::get_mat(MatsStore& store, const std::string& name) {
    if (MaterialRef m = store.find(name)) return m;
    MaterialRef m = _build(store, name);
    store.cache.emplace(name, m);
    return m;
}

// Leaves the cache alone; `get_mat` stores the result. The store is needed here only for the set
// of reported names.
MaterialRef Mats::_build(MatsStore& store, const std::string& name) {
    MaterialRef m = make(name);
    if (const FlatRow* row = find_flat(name)) {
        m->albedo = hex_linear(row->color);
        m->roughness = row->roughness;
        m->metallic = row->metalness;
        if (row->opacity < 1.0f) {
            m->albedo.a = row->opacity;
            m->transparency = Transparency::alpha_blend;
        }
        // Culling is off so that the inside of the shade is drawn too.
        if (name == "lampShade") m->cull = CullMode::none;
        return m;
    }
    if (build_special(*m, name)) return m;
    // `second` is true only when the name was not yet in the set, which limits the warning to one
    // per name.
    if (store.warned.insert(name).second) log_warn(TAG, "Нет материала %s", name.c_str());
    m->albedo = glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
    return m;
}

MaterialRef Mats::from_desc(MatsStore& store, const json& desc) {
    if (desc.is_string()) return get_mat(store, desc.get<std::string>());
    if (!desc.is_object()) return get_mat(store, "white");
    const std::string mat = js::str(desc, "mat");
    // Testing with `has` first keeps an unknown "mat" from logging a warning and returning
    // magenta; the record's own colours are used instead, and the name is kept on the new
    // material.
    if (!mat.empty() && has(store, mat)) return get_mat(store, mat);

    MaterialRef m = make(mat);
    m->albedo = color_or(js::str(desc, "color", "#ffffff"), glm::vec4(1.0f));
    const float opacity = js::numf(desc, "opacity", 1.0f);
    const float ei = js::numf(desc, "ei", 1.0f);
    const glm::vec4 emissive =
        color_or(js::str(desc, "emissive", "#000000"), glm::vec4(0, 0, 0, 1));
    // Black emissive or an "ei" of 0 or less leaves the emission at the material's defaults.
    if (ei > 0.0f && glm::vec3(emissive) != glm::vec3(0.0f)) {
        m->emission = glm::vec3(emissive);
        m->emission_energy = ei;
    }
    // An opacity below 1 replaces any alpha given in the colour, with negatives raised to 0. At 1
    // or more, the colour's own alpha stays and blending is not switched on.
    if (opacity < 1.0f) {
        m->albedo.a = std::max(0.0f, opacity);
        m->transparency = Transparency::alpha_blend;
    }
    return m;
}

// The surfaces end up sharing one object, so a later change to `mat` shows on all of them.
void Mats::set_all(engine::render::MeshData* mesh, const MaterialRef& mat) {
    if (!mesh) return;
    for (auto& s : mesh->surfaces) s.material = mat;
}

// Replaces a material already set on a named surface; surfaces without an authored name keep
// theirs.
void Mats::meshes(MatsStore& store, engine::render::MeshData& mesh) {
    for (auto& s : mesh.surfaces)
        if (!s.material_name.empty()) s.material = get_mat(store, s.material_name);
}

void Mats::meshes(MatsStore& store, const std::vector<engine::render::MeshRef>& list) {
    for (const auto& mesh : list)
        if (mesh) meshes(store, *mesh);
}

}  // namespace game
