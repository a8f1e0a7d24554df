#pragma once
// The world's generated textures: which sets exist, how many metres one repeat covers, and
// which world material draws with which set. Read by the texture generator, which writes the
// files, and by the world generator, which names them in its materials and scales the UVs.
#include <string_view>

namespace textures {

// Files of a set, under the world's folder: textures/<set>_albedo.png, and when present
// _normal.png and _orm.png (occlusion, roughness and metalness factors in red, green, blue).
constexpr std::string_view DIR = "textures";

struct TextureSet {
    std::string_view name;
    float metres;  // world size of one repeat, both ways
    bool normal;
    bool orm;
};

constexpr TextureSet SETS[] = {
    {"tiles_bath", 0.6f, true, true},    {"tiles_floor", 0.6f, true, true},
    {"tiles_kitchen", 0.4f, true, true}, {"parquet", 1.0f, true, true},
    {"linoleum", 1.0f, true, false},     {"plaster", 1.5f, true, false},
    {"panel", 3.0f, true, false},        {"concrete", 2.0f, true, false},
    {"terrazzo", 1.0f, true, false},     {"asphalt", 8.0f, true, false},
    {"kerb", 1.0f, true, false},         {"paving", 1.0f, true, false},
    {"leather", 0.5f, true, false},      {"wood", 1.0f, true, false},
};

// Signs and plates: one picture stretched over its quad (metres 0 means the whole face).
constexpr TextureSet PLATES[] = {
    {"sign_entrance", 0.0f, false, false},
    {"plate_flat", 0.0f, false, false},
};

struct MaterialTexture {
    std::string_view material;
    std::string_view set;
};

constexpr MaterialTexture USES[] = {
    {"tileWall", "tiles_bath"},
    {"tileFloor", "tiles_floor"},
    {"tileKitchen", "tiles_kitchen"},
    {"parquet", "parquet"},
    {"linoleum", "linoleum"},
    {"wallPlaster", "plaster"},
    {"ceiling", "plaster"},
    {"panelWall", "panel"},
    {"panelWallB", "panel"},
    {"panelBlock", "panel"},
    {"panelBlockB", "panel"},
    {"slab", "concrete"},
    {"canopy", "concrete"},
    {"plinth", "concrete"},
    {"stairStone", "terrazzo"},
    {"asphalt", "asphalt"},
    {"kerb", "kerb"},
    {"path", "paving"},
    {"padding", "leather"},
    {"doorLeaf", "wood"},
    {"wood", "wood"},
    {"woodDark", "wood"},
    {"cabinet", "wood"},
    {"signEntrance", "sign_entrance"},
    {"doorNumber", "plate_flat"},
};

// The flat whose number is on its door and whose entrance the sign names.
constexpr int FLAT_NUMBER = 12;
constexpr int FIRST_FLAT = 1, LAST_FLAT = 36;  // the entrance's flats: four a storey, nine storeys

}  // namespace textures
