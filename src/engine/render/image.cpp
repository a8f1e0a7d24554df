/*
 * Implements the RGBA8 image: texel access, a mip chain for pictures with see-through texels, and
 * PNG reading and writing through stb. Texels are addressed as (y * width + x) * 4 in one tightly
 * packed byte vector, with the products taken in size_t. Functions that walk the whole buffer
 * first compare its length with width and height, since the fields are public and can disagree.
 */
#include "engine/render/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>

namespace engine::render {

glm::u8vec4 Image::pixel(int x, int y) const {
    // Must come before the clamps: with a width or height of 0 the upper bound would be -1, below
    // the lower one, which std::clamp does not allow.
    if (empty()) return glm::u8vec4(0);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Image Image::filled(int w, int h, glm::u8vec4 c) {
    Image img;
    // Negative sizes count as zero and give an empty image.
    img.width = std::max(0, w);
    img.height = std::max(0, h);
    img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    return img;
}

bool has_clear_texels(const Image& image) {
    // The smaller of the real and the expected length, so a short buffer is not read past its end.
    const size_t n = std::min(image.rgba.size(), size_t(std::max(image.width, 0)) *
                                                     size_t(std::max(image.height, 0)) * 4);
    for (size_t i = 3; i < n; i += 4)
        if (image.rgba[i] != 255) return true;
    return false;
}

std::vector<Image> alpha_weighted_mips(const Image& image) {
    std::vector<Image> chain;
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return chain;
    chain.push_back(image);
    // Down: each texel from the 2x2 block under it (clamped at an odd edge).
    while (chain.back().width > 1 || chain.back().height > 1) {
        // Taken afresh each round, because the push_back at the end of the loop may move the
        // images and leave this reference dangling.
        const Image& src = chain.back();
        Image dst;
        dst.width = std::max(1, src.width / 2);
        dst.height = std::max(1, src.height / 2);
        dst.rgba.resize(size_t(dst.width) * size_t(dst.height) * 4);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                float rgb_a[3] = {0, 0, 0}, rgb[3] = {0, 0, 0}, a = 0;
                for (int k = 0; k < 4; ++k) {
                    // The low bit of k steps in x and the high bit in y. The clamp matters once a
                    // side has shrunk to one texel: x = 0 would otherwise read column 1.
                    const int sx = std::min(2 * x + (k & 1), src.width - 1);
                    const int sy = std::min(2 * y + (k >> 1), src.height - 1);
                    const uint8_t* p =
                        src.rgba.data() + (size_t(sy) * size_t(src.width) + size_t(sx)) * 4;
                    for (int c = 0; c < 3; ++c) {
                        rgb_a[c] += float(p[c]) * float(p[3]);
                        rgb[c] += float(p[c]);
                    }
                    a += float(p[3]);
                }
                uint8_t* q = dst.rgba.data() + (size_t(y) * size_t(dst.width) + size_t(x)) * 4;
                // One opaque texel of value 200 beside three clear black ones gives 200 * 255 /
                // 255 = 200, where a plain mean would give 50; its alpha becomes 64. With no alpha
                // at all in the block the plain mean avoids dividing by zero.
                for (int c = 0; c < 3; ++c)
                    q[c] = uint8_t(
                        std::clamp((a > 0.0f ? rgb_a[c] / a : rgb[c] / 4.0f) + 0.5f, 0.0f, 255.0f));
                q[3] = uint8_t(std::clamp(a / 4.0f + 0.5f, 0.0f, 255.0f));
            }
        chain.push_back(std::move(dst));
    }
    // Up: clear texels take the colour of the coarser level.
    for (size_t l = chain.size() - 1; l-- > 0;) {
        Image& fine = chain[l];
        const Image& coarse = chain[l + 1];
        for (int y = 0; y < fine.height; ++y)
            for (int x = 0; x < fine.width; ++x) {
                uint8_t* p = fine.rgba.data() + (size_t(y) * size_t(fine.width) + size_t(x)) * 4;
                if (p[3] != 0) continue;
                // With a width of 5 the coarser level is 2 wide, and x = 4 would give column 2, so
                // it is held at 1.
                const int cx = std::min(x / 2, coarse.width - 1),
                          cy = std::min(y / 2, coarse.height - 1);
                const uint8_t* q =
                    coarse.rgba.data() + (size_t(cy) * size_t(coarse.width) + size_t(cx)) * 4;
                p[0] = q[0];
                p[1] = q[1];
                p[2] = q[2];
            }
    }
    return chain;
}

bool save_png(const std::filesystem::path& path, const Image& image) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return false;
    std::error_code ec;
    // A failure here is not reported by itself; the write below then fails and returns false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

std::optional<Image> load_png(const std::filesystem::path& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand whatever the file holds to RGBA; n receives the file's own
    // channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    // The pixels were copied into the vector, so stb's buffer is released here.
    stbi_image_free(data);
    return img;
}

std::optional<Image> decode_png(const uint8_t* bytes, size_t size) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace engine::render
