// Builds the road traffic's vehicle models:
//   vehiclegen --out=<game folder> [--src=<source dir>]
// writing "assets/vehicles/traffic.baked.glb" under the game folder.
#include <filesystem>

#include "common/args.h"
#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "vehicles.h"

int main(int argc, char** argv) {
    const auto args =
        tools::read_gen_args(argc, argv, "vehiclegen", "--out=<game folder> [--src=<source dir>]");
    if (!args) return 2;
    const std::string& out = args->out;
    const engine::assets::ModelAsset scene = vehiclegen::build_traffic();
    if (!engine::assets::write_glb(scene, std::filesystem::path(out) / vehiclegen::FILE)) return 1;
    log_info("vehiclegen", "%zu vehicle models written", scene.nodes.size());
    return 0;
}
