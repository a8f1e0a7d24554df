#pragma once
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/mesh_data.h"

namespace game {

// The shared materials of one game instance: name to material. Holds the world's own
// materials and every material built by name (the magenta stand-ins included). The App
// owns one for the whole run; tests make their own and clear it.
class MatsStore {
public:
    std::unordered_map<std::string, engine::render::MaterialRef> cache;
    std::set<std::string> warned;  // unknown names already reported

    // The cached material of a name, or null; never builds one (for optional world
    // materials such as the hall's wallpaper).
    engine::render::MaterialRef find(const std::string& name) const;
    void clear() {
        cache.clear();
        warned.clear();
    }
};

// One material found in the loaded world.
struct NamedMaterial {
    std::string name;
    engine::render::MaterialRef material;
};

// The materials library: one shared material per name. A name is served by the world's
// materials (`scan`), else the built-in table `FLAT`, else one of the specials, else a
// magenta stand-in with the warning "Нет материала " and the name (once per name).
// Shared materials must not be changed by their users: copy before tinting.
class Mats {
public:
    struct FlatRow {
        const char* name;
        const char* color;  // sRGB hex
        float roughness;
        float metalness;
        float opacity;  // below 1: alpha blended
    };
    static constexpr size_t FLAT_COUNT = 72;
    static const std::array<FlatRow, FLAT_COUNT> FLAT;
    static constexpr std::array<const char*, 9> SPECIALS = {
        "glass",    "glassFrosted", "water",  "bulbOn",   "bulbOff",
        "burnerOn", "ledGreen",     "ledRed", "windowLit"};

    // Registers the world's materials in walk order: the first material met under a
    // non-empty name wins, and a name already cached is never replaced. Null entries and
    // empty names are skipped.
    static void scan(MatsStore& store, const std::vector<NamedMaterial>& materials);
    // The same over meshes: each surface's material (its name, else the surface's
    // authored material name), meshes and surfaces in order.
    static void scan_meshes(MatsStore& store, const std::vector<engine::render::MeshRef>& meshes);

    static bool has(const MatsStore& store, const std::string& name);
    // The one material of a name; never null.
    static engine::render::MaterialRef get_mat(MatsStore& store, const std::string& name);
    // A material from a description in data: null gives "white", a text gives that name,
    // a record {"mat", "color", "emissive", "ei", "opacity"} gives its known "mat", else a
    // new material of its own (not cached, not shared). Any other type reads as null.
    // Malformed colours take their defaults ("#ffffff", "#000000").
    static engine::render::MaterialRef from_desc(MatsStore& store, const engine::json& desc);

    // Sets `mat` on every surface of the mesh; nothing for a null mesh.
    static void set_all(engine::render::MeshData* mesh, const engine::render::MaterialRef& mat);
    // Gives every surface with an authored material name the library's material of that
    // name (built meshes name their materials; this fills them in).
    static void meshes(MatsStore& store, engine::render::MeshData& mesh);
    static void meshes(MatsStore& store, const std::vector<engine::render::MeshRef>& list);

    // An sRGB hex colour ("#rgb", "#rrggbb", "#rrggbbaa", "#" optional) as linear RGBA;
    // none when malformed.
    static std::optional<glm::vec4> parse_color(std::string_view hex);

private:
    static engine::render::MaterialRef _build(MatsStore& store, const std::string& name);
};

}  // namespace game
