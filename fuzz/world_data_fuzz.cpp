// The world's data files: an input holding "list" is read as the colliders, any other as the
// fixtures, the other file being an empty one; the scene is a small model made at start.
#include <string_view>

#include "engine/assets/gltf_writer.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "fuzz_support.h"
#include "game/core/mats.h"
#include "game/world/physics_space.h"
#include "game/world/world_loader.h"

namespace {

// Despite its name this is a flat unit square at z = 0: four corners and two triangles, 0-1-2 and
// 0-2-3, sharing the diagonal from corner 0 to corner 2. It sets only positions and indices.
engine::render::MeshData cube() {
    engine::render::MeshData m;
    m.name = "cube";
    engine::render::MeshSurface s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    s.indices = {0, 1, 2, 0, 2, 3};
    m.surfaces.push_back(s);
    return m;
}

// The lambda initialises a static, so the scene is written on the first call and later calls just
// return the folder. The model is a "world" root with two children: "panel", which carries the
// mesh, and "dup", which has none.
const std::filesystem::path& game_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = fuzz::scratch_dir() / "game";
        engine::assets::ModelAsset a;
        a.name = "mini";
        int root = a.add_node("world");
        int panel = a.add_node("panel", root);
        a.set_node_mesh(panel, a.add_mesh(cube()));
        a.add_node("dup", root);
        std::error_code ec;
        std::filesystem::create_directories(d / "assets/world", ec);
        engine::assets::write_glb(a, d / game::WorldLoader::DEFAULT_SCENE);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parse_json(text);
    // Text that does not parse gives false here, so broken JSON still reaches the loader, as the
    // fixtures file.
    bool colliders = parsed && engine::js::has(*parsed, "list");
    const std::string_view empty_fixtures = "{}", empty_colliders = R"({"list": []})";
    auto put = [&](const char* rel, std::string_view t) {
        fuzz::write_input(game_dir(), rel, reinterpret_cast<const uint8_t*>(t.data()), t.size());
    };
    // Both files are rewritten for every input, so nothing of the previous one is left in the
    // other file. For example, {"list": [1]} becomes the colliders file and the fixtures become
    // {}.
    put(game::WorldLoader::FIXTURES_FILE, colliders ? empty_fixtures : text);
    put(game::WorldLoader::COLLIDERS_FILE, colliders ? text : empty_colliders);
    engine::Files files(game_dir(), fuzz::scratch_dir() / "user");
    engine::physics::PhysicsWorld physics;
    game::PhysicsSpace space(physics);
    game::MatsStore mats;
    {
        // The inner block destroys the loader while the space, materials and physics world it
        // works with still exist. The load result is ignored because a refused input is a normal
        // outcome.
        game::WorldLoader loader(space, &mats);
        loader.load_world(files);
    }
    return 0;
}
