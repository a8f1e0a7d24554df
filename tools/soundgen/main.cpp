// Synthesises every sound of the game and its manifest into the game folder:
//   soundgen --out=<game folder> [--src=<source dir>] [--force]
// The output is the same bytes on every run; a stamp skips the work when nothing changed.
#include <chrono>

#include "common/args.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "generator.h"

namespace {

// Identity of this build of the generator: any change of a recipe changes the binary.
std::string own_version() {
    auto bytes = engine::read_text_file("/proc/self/exe");
    return bytes ? std::to_string(soundgen::fnv1a(*bytes)) : std::string("unknown");
}

}  // namespace

int main(int argc, char** argv) {
    const auto args =
        tools::read_gen_args(argc, argv, "soundgen", "--out=<game folder> [--force]", {"force"});
    if (!args) return 2;
    const std::string& out = args->out;
    auto t0 = std::chrono::steady_clock::now();
    soundgen::SoundTable table = soundgen::build_table();
    soundgen::GenerateResult r =
        soundgen::generate(table, out, own_version(), args->args.has("force"));
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) {
        log_error("soundgen", "failed");
        return 1;
    }
    if (r.skipped)
        log_info("soundgen", "%zu sounds up to date", table.defs().size());
    else
        log_info("soundgen", "wrote %d files for %zu sounds in %.2f s", r.files,
                 table.defs().size(), secs);
    return 0;
}
