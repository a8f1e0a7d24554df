#pragma once
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"

namespace test_support {

struct ImageDiff {
    bool same_size = false;
    double mean_abs = 0;   // mean absolute channel difference, 0..255
    double differing = 0;  // fraction of pixels with a channel off by more than 24
};

// The picture at half size, each pixel the rounded mean of a 2 x 2 block; only its top `rows`
// rows when given (0: all of them).
inline engine::render::Image halve(const engine::render::Image& a, int rows = 0) {
    int h = rows > 0 ? std::min(rows, a.height) : a.height;
    engine::render::Image out = engine::render::Image::filled(a.width / 2, h / 2, {0, 0, 0, 255});
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int s = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        s +=
                            a.rgba[(size_t(2 * y + dy) * size_t(a.width) + size_t(2 * x + dx)) * 4 +
                                   size_t(c)];
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t((s + 2) / 4);
            }
    return out;
}

inline ImageDiff compare_images(const engine::render::Image& a, const engine::render::Image& b) {
    ImageDiff d;
    if (a.width != b.width || a.height != b.height || a.empty()) return d;
    d.same_size = true;
    double sum = 0;
    size_t off = 0, n = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        off += worst > 24;
    }
    d.mean_abs = sum / double(n * 3);
    d.differing = double(off) / double(n);
    return d;
}

// Compares with a committed golden image; writes it when missing or when
// VALMORA_UPDATE_GOLDEN is set (and then passes). Returns an empty string when it matches.
inline std::string check_golden(const engine::render::Image& img,
                                const std::filesystem::path& golden, double max_mean = 2.0,
                                double max_differing = 0.01) {
    bool update = std::getenv("VALMORA_UPDATE_GOLDEN") != nullptr;
    if (update || !std::filesystem::exists(golden)) {
        engine::render::save_png(golden, img);
        return {};
    }
    auto ref = engine::render::load_png(golden);
    if (!ref) return "cannot read " + golden.string();
    ImageDiff d = compare_images(img, *ref);
    if (!d.same_size) return "size differs from " + golden.string();
    if (d.mean_abs > max_mean || d.differing > max_differing)
        return "differs from " + golden.string() + ": mean " + std::to_string(d.mean_abs) +
               ", differing " + std::to_string(d.differing);
    return {};
}

// A new, empty folder of its own (mkdtemp), so a reused process id never meets an old one.
inline std::filesystem::path temp_dir(const std::string& name) {
    std::string templ =
        (std::filesystem::temp_directory_path() / ("valmora_" + name + "_XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) {
        auto p = std::filesystem::temp_directory_path() /
                 ("valmora_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }
    return templ;
}

}  // namespace test_support
