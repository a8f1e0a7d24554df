// Builds the people of the game and their dog:
//   chargen --out=<game folder> [--src=<source dir>]
// writing "assets/characters/hobo.glb" (the mover), "biz.glb" (the client), "dog.glb" and
// "town_<type>.glb" of the residents, with "data/town_speeds_<type>.json": the ground speeds
// in m/s at which each resident's walk and run clips look right, measured from the clips.
// The same sources give the same bytes.
#include <cmath>
#include <filesystem>

#include "common/args.h"
#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "people.h"

int main(int argc, char** argv) {
    const auto args =
        tools::read_gen_args(argc, argv, "chargen", "--out=<game folder> [--src=<source dir>]");
    if (!args) return 2;
    const std::string& out = args->out;
    const std::filesystem::path root(out);
    auto round2 = [](float v) { return std::round(double(v) * 100.0) / 100.0; };
    int written = 0;
    for (const chargen::Look& look : chargen::all_people()) {
        chargen::Built b = chargen::build_person(look);
        if (!engine::assets::write_glb(b.asset, root / "assets/characters" / (look.id + ".glb")))
            return 1;
        ++written;
        if (look.kind != "resident") {
            log_info("chargen", "%s: walk %.2f m/s, run %.2f m/s", look.id.c_str(),
                     double(b.walk_speed), double(b.run_speed));
            continue;
        }
        std::string type = look.id.substr(5);
        engine::json speeds = {{"walk", round2(b.walk_speed)}, {"run", round2(b.run_speed)}};
        if (!engine::save_json_file(root / "data" / ("town_speeds_" + type + ".json"), speeds))
            return 1;
    }
    if (!engine::assets::write_glb(chargen::build_dog(), root / "assets/characters/dog.glb"))
        return 1;
    log_info("chargen", "%d people and a dog written", written);
    return 0;
}
