/*
 * Gathers named mesh parts and materials, joins them into one model asset, and draws label text
 * into images with FreeType. Parts and materials can be defined in either order, because surfaces
 * refer to materials by name and the names are resolved in finish. That makes finish the last call
 * on a model: it takes the meshes out of the builders. The label images are independent of the
 * model and reach it as the texture given to a material.
 */
#include "model.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/mats.h"

namespace propgen {

namespace {
constexpr const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The lead byte gives the sequence length and its top bits of the code; each following byte adds
// six bits. For C3 A9, n is 2, cp starts at 3 and becomes (3 << 6) | 0x29 = 0xE9. Input is
// expected to be well-formed UTF-8; a sequence cut off by the end of the string stops there
// without reading past it.
std::vector<uint32_t> utf8_codes(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}
}  // namespace

glm::quat rot_x(float a) {
    return glm::angleAxis(a, glm::vec3(1, 0, 0));
}
glm::quat rot_y(float a) {
    return glm::angleAxis(a, glm::vec3(0, 1, 0));
}
glm::quat rot_z(float a) {
    return glm::angleAxis(a, glm::vec3(0, 0, 1));
}

game::MeshBuild& Model::part(const std::string& name) {
    for (auto& [n, b] : _parts)
        if (n == name) return b;
    // Growing the vector can move the builders, so a reference returned earlier may dangle once a
    // new part is made. Parts keep their order of creation, which finish uses for the nodes.
    _parts.emplace_back(name, game::MeshBuild());
    return _parts.back().second;
}

void Model::mat(const std::string& name, const char* hex, float roughness, float metallic,
                engine::render::CpuTextureRef texture, float alpha) {
    auto m = std::make_shared<engine::render::MaterialDesc>();
    m->name = name;
    // A colour that does not parse becomes a mid grey instead of failing, and the alpha argument
    // replaces whatever alpha the colour had.
    m->albedo = game::Mats::parse_color(hex).value_or(glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    m->albedo.a = alpha;
    if (alpha < 1.0f) m->transparency = engine::render::Transparency::alpha_blend;
    m->roughness = roughness;
    m->metallic = metallic;
    m->albedo_texture = std::move(texture);
    _mats[name] = m;
}

engine::assets::ModelAsset Model::finish(const std::string& id) {
    engine::assets::ModelAsset a;
    a.name = id;
    int root = a.add_node(id);
    for (auto& [name, build] : _parts) {
        // Asking for a part creates it, so one that never received geometry is dropped here and
        // gets no node.
        if (build.empty()) continue;
        engine::render::MeshData mesh = build.take(name);
        for (auto& s : mesh.surfaces) {
            // The grey fallback is stored under the missing name, so later surfaces with that name
            // share it.
            if (!_mats.count(s.material_name)) mat(s.material_name, "#9a9a9a");
            s.material = _mats[s.material_name];
        }
        int node = a.add_node(name, root);
        a.set_node_mesh(node, a.add_mesh(std::move(mesh)));
    }
    return a;
}

engine::render::Image label_image(const std::string& text, int w, int h, glm::u8vec4 paper,
                                  glm::u8vec4 ink, int px) {
    engine::render::Image img = engine::render::Image::filled(w, h, paper);
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return img;
    if (FT_New_Face(lib, FONT, 0, &face) != 0) {
        log_warn("propgen", "no font %s: labels stay blank", FONT);
        FT_Done_FreeType(lib);
        return img;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    std::vector<std::string> lines;
    size_t start = 0;
    // Running one step past the end flushes the last line without a closing newline: "A\nB" gives
    // "A" at i = 1 and "B" at i = 3. Empty text gives one empty line.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // FreeType reports metrics and advances in 1/64 pixel, hence the shifts by 6.
    int line_h = int(face->size->metrics.height >> 6);
    int total_h = line_h * int(lines.size());
    // Baseline of the first line, with the block centred vertically: h = 64, two lines of 20 and
    // an ascender of 16 give 12 + 16 = 28.
    int y0 = (h - total_h) / 2 + int(face->size->metrics.ascender >> 6);
    for (size_t li = 0; li < lines.size(); ++li) {
        auto codes = utf8_codes(lines[li]);
        int width = 0;
        for (uint32_t c : codes)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                width += int(face->glyph->advance.x >> 6);
        int pen = (w - width) / 2;
        int base = y0 + int(li) * line_h;
        for (uint32_t c : codes) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face->glyph;
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    // bitmap_top counts upwards from the baseline while image rows count
                    // downwards, so it is subtracted.
                    int x = pen + g->bitmap_left + int(col), y = base - g->bitmap_top + int(r);
                    // Rows are pitch bytes apart, which can be more than the width.
                    float a = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + col] / 255.0f;
                    if (a <= 0.0f) continue;
                    glm::u8vec4 under = img.pixel(x, y);
                    glm::vec4 mix = glm::mix(glm::vec4(under), glm::vec4(ink), a);
                    img.set_pixel(x, y, glm::u8vec4(mix));
                }
            pen += int(g->advance.x >> 6);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return img;
}

}  // namespace propgen
