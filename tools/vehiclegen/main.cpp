// Builds the road traffic's vehicle models:
//   vehiclegen --out=<game folder> [--src=<source dir>]
// writing "assets/vehicles/traffic.baked.glb" under the game folder.
#include <filesystem>

#include "engine/assets/gltf_writer.h"
#include "engine/core/args.h"
#include "engine/core/log.h"
#include "vehicles.h"

int main(int argc, char** argv) {
    engine::Args args(argc, argv);
    for (const char* n : {"out", "src"}) args.register_name(n);
    args.report_unknown();
    auto out = args.value("out");
    if (!out || out->empty()) {
        log_error("vehiclegen", "usage: vehiclegen --out=<game folder> [--src=<source dir>]");
        return 2;
    }
    const engine::assets::ModelAsset scene = vehiclegen::build_traffic();
    if (!engine::assets::write_glb(scene, std::filesystem::path(*out) / vehiclegen::FILE)) return 1;
    log_info("vehiclegen", "%zu vehicle models written", scene.nodes.size());
    return 0;
}
