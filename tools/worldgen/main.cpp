// Builds the prebuilt world scene and its data files into the game folder:
//   worldgen --out=<game folder> [--src=<source dir>]
// The output depends only on the game's layout and this program: the same bytes every run.
#include <chrono>

#include "common/args.h"
#include "engine/core/log.h"
#include "gen.h"

int main(int argc, char** argv) {
    const auto args = tools::read_gen_args(argc, argv, "worldgen", "--out=<game folder>");
    if (!args) return 2;
    const std::string& out = args->out;
    const auto t0 = std::chrono::steady_clock::now();
    worldgen::Gen g;
    worldgen::build_yard(g);
    worldgen::build_building(g);
    worldgen::build_elevator(g);
    worldgen::build_flat(g);
    if (!worldgen::build_vegetation(g, out)) return 1;
    g.finish();
    if (!worldgen::write_outputs(g, out)) return 1;
    if (!worldgen::write_prologue(out)) return 1;
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    log_info("worldgen", "world: %zu nodes, %zu meshes, %zu colliders, %zu fixtures in %.2f s",
             g.asset.nodes.size(), g.asset.meshes.size(), g.colliders.size(), g.fixtures.size(),
             secs);
    return 0;
}
