// Installs the two display faces of the interface into the game folder under the names the
// game reads, with their licence files beside them. The faces come from Debian font
// packages; when one is missing, a DejaVu face takes its place so the game still starts.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/args.h"

namespace fs = std::filesystem;

namespace {

struct FontJob {
    const char* target;                // file name under assets/ui/fonts
    std::vector<const char*> sources;  // first found wins
    const char* licence;               // the package's copyright file
    const char* fallback;
};

bool install_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::fprintf(stderr, "[warn] fonts: cannot copy %s: %s\n", from.c_str(),
                     ec.message().c_str());
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Args args(argc, argv);
    fs::path out = args.value("out").value_or("");
    if (out.empty()) {
        std::fprintf(stderr, "usage: fonts --out=<game folder>\n");
        return 2;
    }
    const fs::path dir = out / "assets/ui/fonts";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::vector<FontJob> jobs = {
        // The handwriting marker: Comfortaa Bold (fonts-comfortaa), a round felt-pen face with
        // Cyrillic.
        {"Caveat.ttf",
         {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
          "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"},
         "/usr/share/doc/fonts-comfortaa/copyright",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        // The rough stamp face: Bebas Neue Bold (fonts-bebas-neue), condensed capitals with
        // Cyrillic.
        {"RubikDirt.ttf",
         {"/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"},
         "/usr/share/doc/fonts-bebas-neue/copyright",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    };
    int failures = 0;
    for (const FontJob& job : jobs) {
        const fs::path target = dir / job.target;
        const fs::path licence = dir / (fs::path(job.target).stem().string() + ".LICENSE.txt");
        const char* found = nullptr;
        for (const char* s : job.sources)
            if (fs::exists(s, ec)) {
                found = s;
                break;
            }
        if (found && install_file(found, target)) {
            if (fs::exists(job.licence, ec)) install_file(job.licence, licence);
            std::printf("fonts: %s <- %s\n", job.target, found);
            continue;
        }
        std::fprintf(stderr, "[warn] fonts: no package font for %s, using %s\n", job.target,
                     job.fallback);
        if (!install_file(job.fallback, target)) {
            ++failures;
            continue;
        }
        if (fs::exists("/usr/share/doc/fonts-dejavu-core/copyright", ec))
            install_file("/usr/share/doc/fonts-dejavu-core/copyright", licence);
    }
    return failures == 0 ? 0 : 1;
}
