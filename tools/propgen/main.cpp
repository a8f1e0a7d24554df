// Builds a model of every item of the definitions file from primitives:
//   propgen --out=<game folder> [--src=<source dir>]
// writing "assets/props/<id>.glb" under the game folder. Ids that are not safe file names
// are skipped with a warning.
#include <filesystem>

#include "common/args.h"
#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/item_defs.h"
#include "items.h"
#include "model.h"

int main(int argc, char** argv) {
    const auto args =
        tools::read_gen_args(argc, argv, "propgen", "--out=<game folder> [--src=<source dir>]");
    if (!args) return 2;
    const std::string& out = args->out;
    // The definitions come from the source tree when given (the game folder's copy may be
    // older during a build), else from the game folder.
    const std::filesystem::path data_root(args->src.empty() ? out : args->src);
    engine::Files files(data_root, out);
    game::ItemDefsStore defs;
    if (!game::ItemDefs::load_defs(defs, files)) return 1;
    int written = 0;
    for (const auto& [id, def] : defs.defs) {
        std::string rel = "assets/props/" + id + ".glb";
        if (!engine::is_safe_relative_path(rel) || id.find('/') != std::string::npos) {
            log_warn("propgen", "skipping item id '%s': not a file name", id.c_str());
            continue;
        }
        propgen::Model m;
        propgen::build_item(*def, m);
        if (!engine::assets::write_glb(m.finish(id), std::filesystem::path(out) / rel)) return 1;
        ++written;
    }
    log_info("propgen", "%d prop models written", written);
    return 0;
}
