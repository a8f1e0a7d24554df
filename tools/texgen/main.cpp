// Draws the world's tileable textures and its lettered plates into the game folder:
//   texgen --out=<game folder>
// Files go to assets/world/<DIR>/; the same bytes on every run and machine.
#include <cmath>
#include <filesystem>
#include <string>

#include "common/args.h"
#include "engine/core/log.h"
#include "texgen.h"
#include "texture_table.h"

namespace {

float to_srgb(float l) {
    // Clamping comes first because a factor may pass 1: asphalt's wear multiplies by up to 1.1.
    l = std::fmax(0.0f, std::fmin(1.0f, l));
    // Linear 0.5 takes the power branch and comes out near 0.735, byte 188; the straight piece
    // serves only the darkest values.
    return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

// Works on a copy, at write time, so the drawing code can keep multiplying linear factors.
texgen::Color encoded(const texgen::Color& linear) {
    texgen::Color c = linear;
    for (glm::vec3& p : c.v) p = glm::vec3(to_srgb(p.x), to_srgb(p.y), to_srgb(p.z));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = tools::read_gen_args(argc, argv, "texgen", "--out=<game folder>");
    if (!args) return 2;
    const std::string& out = args->out;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(out) / "assets" / "world" / std::string(textures::DIR);
    // A failed directory creation does not throw; it shows up when the first picture cannot be
    // written.
    std::error_code ec;
    fs::create_directories(dir, ec);
    size_t bytes = 0;
    int files = 0;
    auto put = [&](const std::string& name, const texgen::Color& c) {
        const fs::path p = dir / name;
        if (!texgen::write_rgb(p.string(), c)) {
            log_error("texgen", "cannot write %s", p.string().c_str());
            return false;
        }
        bytes += size_t(fs::file_size(p, ec));
        ++files;
        return true;
    };
    for (const textures::TextureSet& s : textures::SETS) {
        const std::string name(s.name);
        const texgen::Drawn d = texgen::draw_set(name, texgen::set_size(name));
        if (!put(name + "_albedo.png", encoded(d.albedo))) return 1;
        // Normals and the roughness picture skip encoded(): their channels are numbers, not
        // colours, and the sRGB curve would bend them.
        if (s.normal && !put(name + "_normal.png", texgen::normals_from(d.height, d.bump)))
            return 1;
        if (s.orm) {
            texgen::Color orm(d.rough.w, d.rough.h, glm::vec3(1.0f));
            // Only green carries data; red and blue stay at 1, which leaves those two factors
            // neutral.
            for (size_t i = 0; i < orm.v.size(); ++i) orm.v[i].y = d.rough.v[i];
            if (!put(name + "_orm.png", orm)) return 1;
        }
    }
    for (const textures::TextureSet& s : textures::PLATES) {
        int w = 0, h = 0;
        // Plate colours are written as drawn, with no encoding, so draw_plate's values are already
        // the file's values.
        const texgen::Color c = texgen::draw_plate(std::string(s.name), w, h);
        if (!put(std::string(s.name) + "_albedo.png", c)) return 1;
    }
    log_info("texgen", "%d textures, %zu KB", files, bytes / 1024);
    return 0;
}
