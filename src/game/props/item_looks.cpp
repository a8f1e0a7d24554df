/*
 * Changes how props look at run time by giving their meshes new materials, and draws two textures
 * pixel by pixel on the CPU. Meshes are picked by the size of their bounding box or by material
 * name, so a model whose sizes change needs the numbers here changed too. Flat colours get a new
 * material at each call, while the torn fabric and the carpet are drawn once and then found by
 * name in the `MatsStore`. A roller in the world and one in the hands share `roller_hex` and
 * `paint_sleeves`, so both follow the same rule for wet and dry.
 */
#include "game/props/item_looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/model_node.h"
#include "engine/core/random.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/core/paint_colors.h"
#include "game/player/item_record.h"
#include "game/player/player_services.h"
#include "game/props/prop.h"

namespace game {

namespace render = engine::render;
using engine::assets::ModelNode;

namespace {

// Text that does not parse gives the fallback colour, and white if that does not parse either.
glm::vec4 hex4(const std::string& hex, const char* fallback = "#ffffff") {
    return Mats::parse_color(hex).value_or(Mats::parse_color(fallback).value_or(glm::vec4(1.0f)));
}

// The material is not put in the store's cache, so colouring one bucket leaves the others alone.
render::MaterialRef plain(const std::string& name, const std::string& hex, float roughness) {
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = name;
    m->albedo = hex4(hex);
    m->roughness = roughness;
    return m;
}

// Every mesh node at or below `node`.
void collect_meshes(engine::Node& node, std::vector<ModelNode*>& out) {
    if (auto* mn = dynamic_cast<ModelNode*>(&node)) out.push_back(mn);
    for (const auto& c : node.children()) collect_meshes(*c, out);
}

// Gives an empty name for a missing mesh or an index past its surfaces, which then fails the
// prefix test in `tear_mat`.
std::string material_name(const ModelNode& m, size_t i) {
    if (!m.mesh() || i >= m.mesh()->surfaces.size()) return {};
    const render::MeshSurface& s = m.mesh()->surfaces[i];
    return s.material ? s.material->name : s.material_name;
}

// Colours of the drawn textures, 8-bit sRGB.
struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb shade(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
glm::u8vec4 px(Rgb c) {
    // The clamp comes before the cast because converting an out-of-range float to a byte is
    // undefined; fractions are cut off, not rounded.
    auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
    return {q(c.r), q(c.g), q(c.b), 255};
}

// A small repeatable hash noise in [0, 1).
float hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the same pixel and seed give the same value on
    // each run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Sixteen bits are kept: the largest result is 65535 / 65536, just under 1.
    return float((h ^ (h >> 16)) & 0xffffu) / 65536.0f;
}

render::CpuTextureRef new_texture(int w, int h) {
    auto t = std::make_shared<render::CpuTexture>();
    t->image = render::Image::filled(w, h, {0, 0, 0, 255});
    return t;
}

}  // namespace

std::string ItemLooks::paint_hex(const Game& game, const std::string& color) {
    if (!game.get<PaintTarget>(Slot::paint)) return "#ffffff";
    return PaintColors::hex(color);
}

// Width and height must lie within their tolerances, limits included. Depth must be strictly below
// `max_depth`, and a `max_depth` of zero or less turns that test off.
std::vector<ModelNode*> ItemLooks::meshes_sized(const Prop& p, float w, float tw, float h, float th,
                                                float max_depth) {
    std::vector<ModelNode*> out;
    for (ModelNode* m : p.meshes()) {
        if (!m->mesh()) continue;
        glm::vec3 s = m->mesh()->compute_aabb().size();
        if (std::abs(s.x - w) > tw || std::abs(s.y - h) > th) continue;
        if (max_depth > 0.0f && s.z >= max_depth) continue;
        out.push_back(m);
    }
    return out;
}

void ItemLooks::bucket_label(Prop& p) {
    const std::string color = engine::js::str(p.state, "color");
    const std::string hex = paint_hex(p.env().game, color);
    auto recolor = [&](ModelNode* m, const char* name, float roughness) {
        auto mat = plain(name, hex, roughness);
        for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
        m->set_meta("keepMat", true);
    };
    for (ModelNode* m : p.meshes()) {
        if (!m->mesh()) continue;
        glm::vec3 s = m->mesh()->compute_aabb().size();
        // The lid is 0.014 to 0.026 high and the band 0.12 to 0.14, so no mesh can match both;
        // other meshes keep their materials.
        if (std::abs(s.y - 0.02f) <= 0.006f && std::abs(s.x - 0.324f) <= 0.01f)
            recolor(m, "bucketLid", 0.5f);
        else if (std::abs(s.y - 0.13f) <= 0.01f && s.x > 0.29f && s.x < 0.33f)
            recolor(m, "bucketBand", 0.6f);
    }
    render::RenderWorld* world = p.env().render;
    // Without a render world or a group the new colours stay and just the text is left out.
    if (!world || !p.group) return;
    render::LabelDesc d;
    d.text = p.env().game.t("ui.paintBrand") + "\n" + upper(p.env().game.t("colors." + color));
    d.font_size = 22.0f;
    d.pixel_size = 0.0012f;
    d.color = hex4(LABEL_INK);
    d.outline_size = 0;
    d.shaded = true;
    auto* label = p.group->make_child<render::Label3D>(*world, d, "label");
    label->set_position({0.0f, -0.01f, 0.159f});
}

void ItemLooks::roller_color(Prop& p) {
    paint_sleeves(p.meshes(),
                  roller_hex(p.state, p.env().game.get<PaintTarget>(Slot::paint) != nullptr));
}

// The dry colour is the answer for no paint, a colour that is null, not a text or empty, and an
// amount that is missing or not above zero. The negated comparison also sends a NaN amount to the
// dry colour.
std::string ItemLooks::roller_hex(const engine::json& state, bool has_paint) {
    const engine::json& c = engine::js::get(state, "color");
    if (!has_paint || !c.is_string() || c.get<std::string>().empty()) return ROLLER_DRY;
    if (!(engine::js::num(state, "amount", 0.0) > 0.0)) return ROLLER_DRY;
    return PaintColors::hex(c.get<std::string>());
}

void ItemLooks::paint_sleeves(const std::vector<ModelNode*>& meshes, const std::string& hex) {
    auto mat = plain("rollerSleeve", hex, 1.0f);
    for (ModelNode* m : meshes) {
        if (!m || !m->mesh()) continue;
        glm::vec3 s = m->mesh()->compute_aabb().size();
        // A sleeve is known by its size alone: 0.19 to 0.23 wide and 0.066 to 0.086 high.
        if (std::abs(s.x - 0.21f) > 0.02f || std::abs(s.y - 0.076f) > 0.01f) continue;
        for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
        m->set_meta("keepMat", true);
    }
}

void ItemLooks::held_look(engine::Node3D& model, const ItemRecord& item) {
    if (item.def_id != "roller") return;
    std::vector<ModelNode*> meshes;
    collect_meshes(model, meshes);
    // There is no `Prop` here to ask for the paint slot, so true is passed and the record's colour
    // and amount decide.
    paint_sleeves(meshes, roller_hex(item.state, true));
}

// A stage outside 1 to 3 puts the whole fabric back, so 0 undoes the tearing. Surfaces match when
// their material name begins with "fabric"; wood or metal parts are not touched.
void ItemLooks::tear_mat(Prop& p, int stage) {
    MatsStore& mats = p.env().mats;
    render::MaterialRef mat =
        stage >= 1 && stage <= 3 ? torn_fabric(mats, stage) : Mats::get_mat(mats, "fabric");
    for (ModelNode* m : p.meshes())
        for (size_t i = 0; i < m->surface_count(); ++i)
            if (material_name(*m, i).rfind("fabric", 0) == 0) m->set_surface_material(i, mat);
}

render::MaterialRef ItemLooks::torn_fabric(MatsStore& mats, int stage) {
    // Clamped before the name is built, so at most three textures are ever cached: stage 5 shares
    // the one of stage 3.
    stage = std::clamp(stage, 1, 3);
    const std::string name = TORN_MAT + std::to_string(stage);
    if (render::MaterialRef found = mats.find(name)) return found;

    constexpr int N = 128;
    auto tex = new_texture(N, N);
    const Rgb cloth{107, 74, 58}, stuffing{236, 230, 214}, thread{62, 40, 30};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // A coarse weave: alternating light threads with a little grain.
            float weave = ((x / 2 + y / 2) % 2 == 0) ? 1.04f : 0.94f;
            // Grain runs from 0.92 to 1.08; with the weave, the cloth's red of 107 varies between
            // about 92 and 120.
            float grain = 0.92f + 0.16f * hash2(x, y, 11);
            tex->image.set_pixel(x, y, px(shade(cloth, weave * grain)));
        }
    // Slashes: ragged ellipses showing the stuffing, with frayed dark lips. Each stage keeps
    // the cuts of the one before and adds more, so the sofa looks worse step by step.
    struct Cut {
        // Centre, length and width are fractions of the texture and the angle is in radians. The
        // first cut is 0.70 * 128, about 90 pixels long, and about 20 wide before the wobble.
        float cx, cy, len, wid, ang;
    };
    static constexpr Cut CUTS[] = {
        {0.42f, 0.40f, 0.70f, 0.16f, 0.35f}, {0.70f, 0.74f, 0.55f, 0.13f, -0.6f},
        {0.22f, 0.76f, 0.45f, 0.12f, 1.3f},  {0.78f, 0.22f, 0.40f, 0.11f, 2.2f},
        {0.30f, 0.12f, 0.36f, 0.10f, -0.2f},
    };
    const int count = stage == 1 ? 1 : stage == 2 ? 3 : 5;
    // Later cuts paint over earlier ones where they meet, so the order of the table matters.
    for (int c = 0; c < count; ++c) {
        const Cut& k = CUTS[c];
        const float ca = std::cos(k.ang), sa = std::sin(k.ang);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                float u = float(x) / N - k.cx, v = float(y) / N - k.cy;
                // The offset is turned into the cut's own axes: a is -1 and 1 at its two ends, b
                // is -1 and 1 at its lips.
                float a = (u * ca + v * sa) / (k.len * 0.5f);
                float b = (-u * sa + v * ca) / (k.wid * 0.5f);
                // A ragged outline: the width wobbles along the cut and the lips fray.
                float wobble = 0.75f + 0.5f * hash2(int((a + 1.0f) * 9.0f), c, 5);
                // r is 1 on a smooth ellipse. On the lip at mid-length (a = 0, b = 1) a wobble of
                // 0.75 gives 1.78, which is left as cloth, and one near 1.25 gives about 0.64,
                // inside the hole.
                float r = a * a + (b * b) / (wobble * wobble);
                float fray = 0.25f * hash2(x / 2, y / 2, 9 + c);
                if (r > 1.25f + fray) continue;
                Rgb col;
                if (r < 0.55f) {
                    float fluff = 0.8f + 0.2f * hash2(x / 2, y / 3, 31 + c);
                    col = shade(stuffing, fluff);  // the stuffing bulging out
                } else if (r < 0.8f) {
                    col = mix(shade(stuffing, 0.55f), thread,
                              (r - 0.55f) / 0.25f);  // the hole's shade
                } else {
                    // The limit above keeps r at 1.5 or less, so the blend ends at 1 at most:
                    // thread at 0.8, half and half at 1.15, plain cloth at 1.5.
                    col = mix(thread, cloth, (r - 0.8f) / 0.7f);  // the frayed lip
                }
                tex->image.set_pixel(x, y, px(col));
            }
    }
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = name;
    m->albedo = glm::vec4(1.0f);
    m->albedo_texture = tex;
    m->roughness = 1.0f;
    // Stored under the name looked up at the top, so the next call returns before drawing.
    mats.cache[name] = m;
    return m;
}

render::MaterialRef ItemLooks::carpet(MatsStore& mats) {
    if (render::MaterialRef found = mats.find(CARPET_MAT)) return found;
    // 2.0 by 1.4 m of rug over the texture's 256 by 180 pixels: u along the width.
    constexpr int W = 256, H = 180;
    auto tex = new_texture(W, H);
    const Rgb field{128, 26, 30}, deep{70, 14, 20}, gold{214, 168, 88}, navy{30, 40, 78},
        ivory{226, 212, 178}, green{46, 86, 70};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Distance to the nearest edge in pixels, and position from the centre in 0..1.
            int edge = std::min({x, y, W - 1 - x, H - 1 - y});
            // Half a pixel is added to sample pixel centres, which keeps the pattern symmetrical:
            // x = 0 and x = 255 give about -0.996 and 0.996.
            float u = (float(x) + 0.5f) / W * 2.0f - 1.0f;
            float v = (float(y) + 0.5f) / H * 2.0f - 1.0f;
            Rgb c = field;
            if (edge < 4) {
                c = ivory;  // the fringe binding
            } else if (edge < 7) {
                c = deep;
            } else if (edge < 24) {
                // The main border: navy with a gold running zigzag.
                c = navy;
                // The zigzag runs along y on the left and right sides and along x on the other
                // two; the corners count as left or right because x is tested first.
                int along = (x < 24 || x >= W - 24) ? y : x;
                int across = edge - 7;
                int zig = std::abs((along % 16) - 8);
                // `zig` falls from 8 to 0 and rises again every 16 pixels, so the line's middle
                // swings between `across` 12 and 4. At along = 8 the gold covers edge 10 to 12, at
                // along = 0 edge 18 to 20, clear of the straight lines at 8 and 22.
                if (std::abs(across - 4 - zig) <= 1) c = gold;
                if (edge == 8 || edge == 22) c = gold;
            } else if (edge < 28) {
                c = ivory;
            } else {
                // The field: a medallion (a lozenge with a stepped outline), corner pieces,
                // and a scatter of small rosettes.
                float d = std::abs(u) * 1.0f + std::abs(v) * 1.45f;
                // Rounding d down to tenths makes the rings of the medallion: 0.34 to 0.4 is
                // `field`, 0.4 to 0.5 `deep`, and 0.5 to 0.58 `field` again.
                float step = std::floor(d * 10.0f) / 10.0f;
                if (d < 0.18f)
                    c = gold;
                else if (d < 0.30f)
                    c = navy;
                else if (d < 0.34f)
                    c = ivory;
                else if (d < 0.58f)
                    c = (int(step * 10.0f) % 2 == 0) ? deep : field;
                else if (d < 0.62f)
                    c = gold;
                float cu = 1.0f - std::abs(u), cv = 1.0f - std::abs(v);
                if (cu * 1.0f + cv * 1.45f < 0.42f) c = navy;
                if (cu + cv * 1.45f < 0.30f) c = green;
                int rx = (x + 8) % 32, ry = (y + 8) % 30;
                // Rosettes repeat every 32 by 30 pixels, with one centred at x = 40, y = 37, and
                // are lozenges 7 pixels across. The test on d keeps them off the medallion, which
                // ends at 0.62.
                if (d > 0.66f && std::abs(rx - 16) + std::abs(ry - 15) < 4) c = gold;
            }
            // The weave: rows of knots and a slight wear.
            float knot = ((x + (y / 2) % 2) % 2 == 0) ? 1.05f : 0.95f;
            // Knot and wear together can lift ivory's red of 226 to about 261, which `px` cuts to
            // 255.
            float wear = 0.9f + 0.2f * hash2(x / 2, y / 2, 77);
            tex->image.set_pixel(x, y, px(shade(c, knot * wear)));
        }
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = CARPET_MAT;
    m->albedo = glm::vec4(1.0f);
    m->albedo_texture = tex;
    m->roughness = 1.0f;
    // The rug is drawn from both sides, so it does not vanish when seen from behind.
    m->cull = render::CullMode::none;
    mats.cache[CARPET_MAT] = m;
    return m;
}

// Works on UTF-8 bytes: ASCII letters and two-byte characters led by D0 or D1 are handled, other
// bytes are copied unchanged. The result has as many bytes as the input.
std::string ItemLooks::upper(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            // Five bits of the lead and six of the next byte make the code point. For я, D1 8F
            // gives 0x44F, which becomes 0x42F and is written as D0 AF, so the lead byte can
            // change as well.
            unsigned cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
            if (cp >= 0x430 && cp <= 0x44F)
                cp -= 0x20;  // а..я
            else if (cp >= 0x450 && cp <= 0x45F)
                cp -= 0x50;  // ѐ..џ, ё among them
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
            // Skips the second byte, which has already been used.
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace game
