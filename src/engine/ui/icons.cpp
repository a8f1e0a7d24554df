/*
 * Draws SVG files into square bitmaps and remembers where each one lies in the atlas. get() goes
 * through get_slot(), which on a cache miss checks the file, rasterises it and adds the pixels to
 * a colour page. Failures are cached as empty slots too, so an icon file that appears later is not
 * noticed until set_dir() clears the cache.
 */
#include "engine/ui/icons.h"

#include <algorithm>

#include <librsvg/rsvg.h>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine::ui {

render::Image rasterize_svg(const std::filesystem::path& path, int w, int h) {
    render::Image img;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return img;
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        if (err) g_error_free(err);
        return img;
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle viewport{0, 0, double(w), double(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (err) g_error_free(err);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(surf);
    if (ok) {
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * h * 4);
        const unsigned char* data = cairo_image_surface_get_data(surf);
        // Rows may be padded, so the stride is used rather than w * 4.
        const int stride = cairo_image_surface_get_stride(surf);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Cairo: native-endian premultiplied ARGB in a uint32.
                uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                uint8_t a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
                uint8_t* d = &img.rgba[(size_t(y) * w + x) * 4];
                // Undoes the premultiplication: red 64 at alpha 128 becomes 64 * 255 / 128 = 127.
                // Zero alpha is handled apart to avoid dividing by zero.
                d[0] = a ? uint8_t(std::min(255, r * 255 / a)) : 0;
                d[1] = a ? uint8_t(std::min(255, g * 255 / a)) : 0;
                d[2] = a ? uint8_t(std::min(255, b * 255 / a)) : 0;
                d[3] = a;
            }
    }
    cairo_surface_destroy(surf);
    g_object_unref(handle);
    return img;
}

bool IconCache::exists(const std::string& name) const {
    return !name.empty() && is_safe_relative_path(name + ".svg") &&
           file_exists(_dir / (name + ".svg"));
}

TextureRegion IconCache::get(const std::string& name, int size_px) {
    // Regions are made from the slot on every call: the page may have grown since.
    return _atlas.region(get_slot(name, size_px));
}

GlyphAtlas::Slot IconCache::get_slot(const std::string& name, int size_px) {
    // Clamped before the key is made, so requests for 600 and 512 share one entry.
    size_px = std::clamp(size_px, 1, 512);
    auto key = std::make_pair(name, size_px);
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    // The empty slot is stored first, so both early returns below leave the failure cached.
    GlyphAtlas::Slot& out = _cache[key];
    if (!exists(name)) {
        // Kept by name alone, so a missing icon asked for at several sizes is logged once.
        if (!_reported[name]) log_debug("ui", "no icon '%s'", name.c_str());
        _reported[name] = true;
        return out;
    }
    render::Image img = rasterize_svg(_dir / (name + ".svg"), size_px, size_px);
    if (img.empty()) {
        if (!_reported[name]) log_debug("ui", "icon '%s' could not be drawn", name.c_str());
        _reported[name] = true;
        return out;
    }
    out = _atlas.add(img.rgba.data(), img.width, img.height, img.width * 4, true);
    return out;
}

}  // namespace engine::ui
