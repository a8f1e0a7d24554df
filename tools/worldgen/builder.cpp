/*
 * World geometry is gathered here by material name and turned into render meshes. The shape
 * methods of MeshAcc append triangles to the surface of the named material, mostly with texture
 * coordinates in metres, and in a fine mesh they also cut large rectangles finer and record boxes
 * for the shading bake. MaterialLib holds the world's own materials and knows how many metres a
 * picture covers. MeshAcc::build joins the two: it copies the surfaces, scales their coordinates
 * and attaches the materials, so vertex colours have to be baked before it runs.
 */
#include "builder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "../texgen/texture_table.h"

namespace worldgen {

using engine::render::MaterialDesc;
using engine::render::MaterialRef;
using engine::render::MeshSurface;

// Radians; a positive angle turns +z toward +x.
quat yaw_q(float ry) {
    return glm::angleAxis(ry, vec3(0, 1, 0));
}

// The rightmost factor acts first: the turn about z, then y, then x, all about fixed axes.
quat euler_xyz(float rx, float ry, float rz) {
    return glm::angleAxis(rx, vec3(1, 0, 0)) * glm::angleAxis(ry, vec3(0, 1, 0)) *
           glm::angleAxis(rz, vec3(0, 0, 1));
}

namespace {

struct OwnRow {
    const char* name;
    const char* color;
    float roughness;
    float metallic;
};

// Surfaces only the world has. Colours are sRGB.
constexpr OwnRow OWN_ROWS[] = {
    {"wood", "#8a5a34", 0.7f, 0.0f},         {"woodDark", "#4e3322", 0.7f, 0.0f},
    {"carpet", "#7a2e2a", 1.0f, 0.0f},       {"fabric", "#5b6e8c", 0.95f, 0.0f},
    {"fabricTorn1", "#56667f", 0.95f, 0.0f}, {"fabricTorn2", "#4f5c70", 0.95f, 0.0f},
    {"fabricTorn3", "#474f5c", 1.0f, 0.0f},  {"asphalt", "#4a4a4c", 0.95f, 0.0f},
    {"lawn", "#5f7a3a", 1.0f, 0.0f},         {"path", "#9a9282", 0.95f, 0.0f},
    {"panelWall", "#9d9687", 0.9f, 0.0f},    {"panelWallB", "#b0ada5", 0.9f, 0.0f},
    {"panelSeam", "#8d877a", 0.9f, 0.0f},    {"roof", "#3b3a38", 0.95f, 0.0f},
    {"slab", "#a19c92", 0.9f, 0.0f},         {"stairStone", "#8f8a80", 0.85f, 0.0f},
    {"tileFloor", "#b2a48c", 0.6f, 0.0f},    {"tileWall", "#dfe6e6", 0.3f, 0.0f},
    {"tileKitchen", "#e8e0c8", 0.35f, 0.0f}, {"linoleum", "#9c7a52", 0.6f, 0.0f},
    {"parquet", "#a0703f", 0.55f, 0.0f},     {"ceiling", "#efede6", 0.95f, 0.0f},
    {"wpEntrance", "#c7b48f", 0.9f, 0.0f},   {"wpKitchen", "#d9d2a8", 0.9f, 0.0f},
    {"wpWardrobe", "#b8c4b0", 0.9f, 0.0f},   {"skirting", "#5b4030", 0.6f, 0.0f},
    {"frame", "#f1efe8", 0.45f, 0.0f},       {"sill", "#ecebe4", 0.4f, 0.0f},
    {"radiator", "#e6e2d6", 0.5f, 0.2f},     {"doorLeaf", "#9a6b43", 0.6f, 0.0f},
    {"doorMetal", "#5b4a3a", 0.5f, 0.5f},    {"padding", "#6e2f24", 0.8f, 0.0f},
    {"mailbox", "#3f5a48", 0.6f, 0.3f},      {"canopy", "#8e8a82", 0.9f, 0.0f},
    {"fence", "#2f4a3a", 0.6f, 0.4f},        {"liftDoor", "#8c8f8a", 0.4f, 0.6f},
    {"liftWall", "#b59a6a", 0.6f, 0.1f},     {"panelBlock", "#b5ad9c", 0.9f, 0.0f},
    {"panelBlockB", "#a4a9ac", 0.9f, 0.0f},  {"counter", "#d8d3c4", 0.5f, 0.0f},
    {"cabinet", "#c79f6a", 0.6f, 0.0f},      {"bark", "#5a4634", 1.0f, 0.0f},
    {"windowDark", "#2a3138", 0.1f, 0.3f},   {"lampPost", "#3c4246", 0.5f, 0.6f},
    {"wallPlaster", "#ddd6c6", 0.95f, 0.0f}, {"kerb", "#aca89e", 0.9f, 0.0f},
    {"plinth", "#7d786f", 0.95f, 0.0f},      {"signEntrance", "#ffffff", 0.5f, 0.0f},
    {"doorNumber", "#ffffff", 0.35f, 0.6f},  {"crownGreen", "#4d6a30", 0.9f, 0.0f},
    {"crownOlive", "#6f7433", 0.9f, 0.0f},   {"crownAutumn", "#a4562a", 0.9f, 0.0f},
    {"crownYellow", "#b8962e", 0.9f, 0.0f},
};

// A faded wallpaper pattern of one metre: stripes and small lozenges on cream.
engine::render::CpuTextureRef wallpaper_texture() {
    auto t = std::make_shared<engine::render::CpuTexture>();
    t->image = engine::render::Image::filled(64, 64, {216, 207, 184, 255});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The motif repeats every 16 pixels, four times each way. The lozenge covers 13 pixels
            // around (8, 8) and stays clear of the stripe in columns 0 and 1.
            int cx = x % 16, cy = y % 16;
            bool stripe = (x % 16) == 0 || (x % 16) == 1;
            bool lozenge = std::abs(cx - 8) + std::abs(cy - 8) <= 2;
            if (stripe)
                t->image.set_pixel(x, y, {196, 184, 156, 255});
            else if (lozenge)
                t->image.set_pixel(x, y, {170, 150, 118, 255});
        }
    return t;
}

}  // namespace

// The order matters: the plain materials come first, then the texture sets are laid over those
// already present.
MaterialLib::MaterialLib() {
    for (const OwnRow& r : OWN_ROWS) {
        auto m = std::make_shared<MaterialDesc>();
        m->name = r.name;
        m->albedo = game::Mats::parse_color(r.color).value_or(glm::vec4(1.0f));
        m->roughness = r.roughness;
        m->metallic = r.metallic;
        _own[r.name] = m;
    }
    // Curtains behind the façade's windows: those of a lit window glow with the room's light.
    auto curtain = std::make_shared<MaterialDesc>();
    curtain->name = "windowCurtain";
    curtain->albedo = game::Mats::parse_color("#5a3a24").value_or(glm::vec4(1.0f));
    curtain->roughness = 0.9f;
    curtain->emission = glm::vec3(game::Mats::parse_color("#d98a4a").value_or(glm::vec4(1.0f)));
    curtain->emission_energy = 0.8f;
    _own["windowCurtain"] = curtain;
    auto dark = std::make_shared<MaterialDesc>();
    dark->name = "curtainDark";
    dark->albedo = game::Mats::parse_color("#7a6a58").value_or(glm::vec4(1.0f));
    dark->roughness = 0.95f;
    _own["curtainDark"] = dark;
    // A use that names a material not in _own at this point is passed over.
    for (const textures::MaterialTexture& u : textures::USES)
        if (auto it = _own.find(std::string(u.material)); it != _own.end())
            _texture(*it->second, std::string(u.set));
    // Made after the texture loop, so it gets no entry in _scale. uv_scale then answers 1, and one
    // copy of the pattern covers one metre.
    auto wp = std::make_shared<MaterialDesc>();
    wp->name = "wpHall";
    wp->albedo = glm::vec4(1.0f);
    wp->albedo_texture = wallpaper_texture();
    wp->roughness = 0.85f;
    _own["wpHall"] = wp;
}

// One texture object per file, shared by all materials that ask for it. Only the path is set here,
// and the colour space is the one given by the first request.
engine::render::CpuTextureRef MaterialLib::_file(const std::string& file, bool srgb) {
    auto& t = _files[file];
    if (!t) {
        t = std::make_shared<engine::render::CpuTexture>();
        t->uri = std::string(textures::DIR) + "/" + file;
        t->srgb = srgb;
    }
    return t;
}

// Gives a material the pictures of a set. Tiling sets are searched before plates, so a name in
// both counts as tiling; an unknown name leaves the material as it was.
void MaterialLib::_texture(MaterialDesc& m, const std::string& set) {
    auto find = [&](auto& list) -> const textures::TextureSet* {
        for (const textures::TextureSet& s : list)
            if (s.name == set) return &s;
        return nullptr;
    };
    const textures::TextureSet* s = find(textures::SETS);
    const bool plate = !s;
    if (plate) s = find(textures::PLATES);
    if (!s) return;
    // Only the albedo is a colour and so sRGB. Normals and roughness are plain numbers, which an
    // sRGB decode would bend.
    m.albedo_texture = _file(set + "_albedo.png", true);
    if (s->normal) m.normal_texture = _file(set + "_normal.png", false);
    if (s->orm) {
        // The roughness lives in the texture's green as a factor of the material's.
        m.orm_texture = _file(set + "_orm.png", false);
        m.roughness = 1.0f;
    }
    // Repeats per metre: a picture 2 m wide gives 0.5. Zero marks a plate, whose coordinates
    // already run from 0 to 1 and must not be scaled in build.
    _scale[m.name] = plate ? 0.0f : 1.0f / s->metres;
}

float MaterialLib::uv_scale(const std::string& name) const {
    auto it = _scale.find(name);
    return it == _scale.end() ? 1.0f : it->second;
}

bool MaterialLib::known(const std::string& name) const {
    return _own.count(name) || game::Mats::has(_store, name);
}

MaterialRef MaterialLib::get(const std::string& name) {
    // The world's own material wins over one of the same name in the game's store.
    if (auto it = _own.find(name); it != _own.end()) return it->second;
    return game::Mats::get_mat(_store, name);
}

// Appends one flat triangle with three vertices of its own. Its front is the side from which a, b,
// c run counter-clockwise.
void MeshAcc::_tri(MeshSurface& s, const vec3& a, const vec3& b, const vec3& c, const vec2& ta,
                   const vec2& tb, const vec2& tc) {
    vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // A triangle without area has no normal and is dropped. The round shapes rely on this where a
    // radius of zero makes two corners meet.
    if (len < 1e-12f) return;
    n /= len;
    // The tangent runs along +u; its sign tells whether the picture's up (-v) is cross(n, t).
    const vec3 e1 = b - a, e2 = c - a;
    const vec2 d1 = tb - ta, d2 = tc - ta;
    // Twice the signed area of the triangle in the texture. When it is zero the equations for the
    // tangent have no solution, and the default tangent stays.
    const float det = d1.x * d2.y - d2.x * d1.y;
    glm::vec4 tangent(1, 0, 0, 1);
    if (std::abs(det) > 1e-12f) {
        vec3 t = (e1 * d2.y - e2 * d1.y) / det, bv = (e2 * d1.x - e1 * d2.x) / det;
        // Removes the part along the normal, so that the tangent lies in the face before it is
        // brought to unit length.
        t -= n * glm::dot(n, t);
        if (glm::dot(t, t) > 1e-12f) {
            t = glm::normalize(t);
            tangent = glm::vec4(t, glm::dot(glm::cross(n, t), -bv) < 0.0f ? -1.0f : 1.0f);
        }
    }
    // Taken before the corners are added, so it is the index of the first of them.
    uint32_t base = uint32_t(s.positions.size());
    for (auto [p, t] : {std::pair{a, ta}, std::pair{b, tb}, std::pair{c, tc}}) {
        s.positions.push_back(p);
        s.normals.push_back(n);
        s.uvs.push_back(t);
        s.tangents.push_back(tangent);
    }
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}

void MeshAcc::patch(const vec3& a, const vec3& b, const vec3& c, const vec3& d,
                    const std::string& mat) {
    MeshSurface& s = _surf(mat);
    auto uv = [](const vec3& p) { return vec2(p.x, -p.z); };
    // The cross product of the diagonals is the patch's normal, up to its length. The corners may
    // go round either way: if it points down, both triangles are wound in reverse so that the
    // patch still faces up.
    if (glm::cross(c - a, d - b).y >= 0.0f) {
        _tri(s, a, b, c, uv(a), uv(b), uv(c));
        _tri(s, a, c, d, uv(a), uv(c), uv(d));
    } else {
        _tri(s, a, c, b, uv(a), uv(c), uv(b));
        _tri(s, a, d, c, uv(a), uv(d), uv(c));
    }
}

void MeshAcc::quad(const vec3& o, const vec3& u, const vec3& v, const std::string& mat) {
    MeshSurface& s = _surf(mat);
    float lu = glm::length(u), lv = glm::length(v);
    // UVs in metres along the quad's sides, offset by its place so that neighbours line up.
    vec3 du = lu > 0 ? u / lu : vec3(1, 0, 0), dv = lv > 0 ? v / lv : vec3(0, 1, 0);
    // A wall starting at x = 2 and running 3 m along +x gets u from 2 to 5, and a neighbour
    // starting at x = 5 carries on from there.
    vec2 t0(glm::dot(o, du), -glm::dot(o, dv));
    // Coarse meshes and rectangles narrower than 0.6 m on either side need no grid: two triangles
    // do.
    if (!_fine || lu < 0.6f || lv < 0.6f) {
        vec2 t1 = t0 + vec2(lu, 0), t2 = t0 + vec2(lu, -lv), t3 = t0 + vec2(0, -lv);
        _tri(s, o, o + u, o + u + v, t0, t1, t2);
        _tri(s, o, o + u + v, o + v, t0, t2, t3);
        return;
    }
    // A fine mesh cuts the rectangle into a grid of shared vertices, close by its edges where
    // the baked shade of a corner changes and about every 1.5 m across the rest.
    auto stops = [](float len) {
        std::vector<float> a{0.0f};
        if (len > 0.8f) {
            a.push_back(0.3f);
            // The middle stretch has at least one piece: for 1 m it is only 0.4 m long and would
            // round to none.
            const int mid = std::max(1, int(std::round((len - 0.6f) / 1.5f)));
            for (int k = 1; k < mid; ++k) a.push_back(0.3f + (len - 0.6f) * float(k) / float(mid));
            a.push_back(len - 0.3f);
        }
        a.push_back(len);
        return a;
    };
    const std::vector<float> su = stops(lu), sv = stops(lv);
    glm::vec4 tangent(du, 1.0f);
    const vec3 n = glm::normalize(glm::cross(u, v));
    // +u is the tangent; the picture's up (-v in texture space) runs along +dv here.
    if (glm::dot(glm::cross(n, du), dv) < 0.0f) tangent.w = -1.0f;
    const uint32_t base = uint32_t(s.positions.size());
    for (float b : sv)
        for (float a : su) {
            // The vertices go row by row, u inside v, which the index sums below depend on. They
            // can be shared because the whole rectangle has one normal.
            s.positions.push_back(o + du * a + dv * b);
            s.normals.push_back(n);
            s.uvs.push_back(t0 + vec2(a, -b));
            s.tangents.push_back(tangent);
        }
    const uint32_t w = uint32_t(su.size());
    for (uint32_t j = 0; j + 1 < sv.size(); ++j)
        for (uint32_t i = 0; i + 1 < w; ++i) {
            // Corners of one cell, counter-clockwise about n. With five stops along u, the cell at
            // i = 2, j = 1 uses base + 7, 8, 13 and 12.
            const uint32_t p0 = base + j * w + i, p1 = p0 + 1, p2 = p0 + w + 1, p3 = p0 + w;
            s.indices.insert(s.indices.end(), {p0, p1, p2, p0, p2, p3});
        }
}

// An upright rectangle centred on c and facing `out`, which must not be vertical, since its cross
// product with up would then have no direction.
void MeshAcc::pane(const vec3& c, const vec3& out, float w, float h, const std::string& mat) {
    const vec3 up(0, 1, 0), u = glm::normalize(glm::cross(up, out)) * w;  // cross(u, up) = out
    quad(c - u * 0.5f - up * (h / 2), u, up * h, mat);
}

// Shows the whole picture once, whatever the size, and so suits materials whose uv_scale is 0. It
// stays two triangles even in a fine mesh.
void MeshAcc::plate(const vec3& o, const vec3& u, const vec3& v, const std::string& mat) {
    MeshSurface& s = _surf(mat);
    // Row 0 of the picture at the top: v = 0 along the upper edge.
    _tri(s, o, o + u, o + u + v, {0, 1}, {1, 1}, {1, 0});
    _tri(s, o, o + u + v, o + v, {0, 1}, {1, 0}, {0, 0});
}

void MeshAcc::box(const vec3& c, const vec3& size, const std::string& mat, const quat& q) {
    box6(c, size, {mat, mat, mat, mat, mat, mat}, q);
}

// The six materials go in the order -x, +x, -y, +y, -z, +z, in the box's own axes. An empty name
// leaves that face out.
void MeshAcc::box6(const vec3& c, const vec3& size, const FaceMats& mats, const quat& q) {
    vec3 h = size * 0.5f;
    // Recorded even when faces are left out, so the shading bake treats the box as solid. Only
    // boxes are noted this way; loose quads and round shapes cast no baked shade.
    if (_fine) _boxes.push_back({c, h, q});
    vec3 X = q * vec3(1, 0, 0), Y = q * vec3(0, 1, 0), Z = q * vec3(0, 0, 1);
    auto P = [&](float sx, float sy, float sz) {
        return c + X * (sx * h.x) + Y * (sy * h.y) + Z * (sz * h.z);
    };
    // Each face: origin corner and two edges whose cross product points outward.
    if (!mats[0].empty()) quad(P(-1, -1, -1), Z * size.z, Y * size.y, mats[0]);    // -x
    if (!mats[1].empty()) quad(P(1, -1, 1), Z * (-size.z), Y * size.y, mats[1]);   // +x
    if (!mats[2].empty()) quad(P(-1, -1, -1), X * size.x, Z * size.z, mats[2]);    // -y
    if (!mats[3].empty()) quad(P(-1, 1, 1), X * size.x, Z * (-size.z), mats[3]);   // +y
    if (!mats[4].empty()) quad(P(1, -1, -1), X * (-size.x), Y * size.y, mats[4]);  // -z
    if (!mats[5].empty()) quad(P(-1, -1, 1), X * size.x, Y * size.y, mats[5]);     // +z
}

// `base` is the centre of the lower end, not the middle as for a box. A top radius of 0 makes a
// cone, without a top cap and with one triangle per side.
void MeshAcc::cylinder(const vec3& base, float r0, float r1, float h, int sides,
                       const std::string& mat, const quat& q) {
    MeshSurface& s = _surf(mat);
    const float TAU = 6.28318530718f;
    vec3 top = base + q * vec3(0, h, 0);
    for (int i = 0; i < sides; ++i) {
        float a0 = TAU * i / sides, a1 = TAU * (i + 1) / sides;
        // The minus before the sine makes the angle run counter-clockwise seen from above, which
        // turns the sides' normals outward.
        vec3 d0 = q * vec3(std::cos(a0), 0, -std::sin(a0)),
             d1 = q * vec3(std::cos(a1), 0, -std::sin(a1));
        vec3 b0 = base + d0 * r0, b1 = base + d1 * r0, t0 = top + d0 * r1, t1 = top + d1 * r1;
        // Metres round the wider end. At a radius of 0.1 the picture's u runs from 0 to 0.63.
        float u0 = a0 * std::max(r0, r1), u1 = a1 * std::max(r0, r1);
        _tri(s, b0, b1, t1, {u0, 0}, {u1, 0}, {u1, -h});
        if (r1 > 0) _tri(s, b0, t1, t0, {u0, 0}, {u1, -h}, {u0, -h});
        if (r1 > 0) _tri(s, top, t0, t1, {0, 0}, {d0.x * r1, d0.z * r1}, {d1.x * r1, d1.z * r1});
        if (r0 > 0) _tri(s, base, b1, b0, {0, 0}, {d1.x * r0, d1.z * r0}, {d0.x * r0, d0.z * r0});
    }
}

// Turns a profile of (radius, height) points, listed from the bottom up, about the axis through
// `base`. The bottom is closed when its radius is above 0; the top is never capped, so a closed
// shape has to end at radius 0.
void MeshAcc::lathe(const vec3& base, const std::vector<vec2>& profile, int sides,
                    const std::string& mat, const quat& q) {
    if (profile.size() < 2 || sides < 3) return;
    MeshSurface& s = _surf(mat);
    const float TAU = 6.28318530718f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = TAU * i / sides, a1 = TAU * (i + 1) / sides;
        const vec3 d0 = q * vec3(std::cos(a0), 0, -std::sin(a0)),
                   d1 = q * vec3(std::cos(a1), 0, -std::sin(a1)), up = q * vec3(0, 1, 0);
        auto at = [&](const vec2& rh, const vec3& d) { return base + d * rh.x + up * rh.y; };
        const float r0 = profile.front().x;
        if (r0 > 0)
            _tri(s, base + up * profile.front().y, at(profile.front(), d1), at(profile.front(), d0),
                 {0, 0}, {d1.x * r0, d1.z * r0}, {d0.x * r0, d0.z * r0});
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            const vec2 lo = profile[k], hi = profile[k + 1];
            const vec3 b0 = at(lo, d0), b1 = at(lo, d1), t0 = at(hi, d0), t1 = at(hi, d1);
            // Each band takes u from its wider edge, while v follows the height alone. A flat ring
            // thus has no area in the texture, and _tri gives it the default tangent.
            const float r = std::max(lo.x, hi.x), u0 = a0 * r, u1 = a1 * r;
            // Where one edge of the band shrinks to the axis, one of the two triangles has no area
            // and is left out.
            if (lo.x > 0) _tri(s, b0, b1, t1, {u0, -lo.y}, {u1, -lo.y}, {u1, -hi.y});
            if (hi.x > 0) _tri(s, b0, t1, t0, {u0, -lo.y}, {u1, -hi.y}, {u0, -hi.y});
        }
    }
}

void MeshAcc::torus(const vec3& c, float ring_r, float tube_r, int seg, int tube_seg,
                    const std::string& mat) {
    MeshSurface& s = _surf(mat);
    const float TAU = 6.28318530718f;
    auto P = [&](int i, int j) {
        // The remainder sends the last step back to the very same points as the first, so the ring
        // closes without a crack.
        float a = TAU * float(i % seg) / seg, b = TAU * float(j % tube_seg) / tube_seg;
        float r = ring_r + tube_r * std::cos(b);
        return c + vec3(r * std::cos(a), tube_r * std::sin(b), -r * std::sin(a));
    };
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < tube_seg; ++j) {
            vec3 a = P(i, j), b = P(i + 1, j), cc = P(i + 1, j + 1), d = P(i, j + 1);
            // Counted in steps, not metres, so each cell spans one unit each way. The numbers do
            // not wrap, or the last cell would run backward through the picture.
            const vec2 ta{float(i), float(j)}, tb{float(i + 1), float(j)},
                tc{float(i + 1), float(j + 1)}, td{float(i), float(j + 1)};
            _tri(s, a, b, cc, ta, tb, tc);
            _tri(s, a, cc, d, ta, tc, td);
        }
}

// A square bar from a to b, made as a box whose y axis is turned onto the line. In a fine mesh it
// therefore casts baked shade like any other box. Ends closer than 1e-5 have no usable direction
// and give nothing.
void MeshAcc::beam(const vec3& a, const vec3& b, float thick, const std::string& mat) {
    vec3 d = b - a;
    float len = glm::length(d);
    if (len < 1e-5f) return;
    quat q = glm::rotation(vec3(0, 1, 0), d / len);
    box((a + b) * 0.5f, vec3(thick, len, thick), mat, q);
}

size_t MeshAcc::triangle_count() const {
    size_t n = 0;
    for (auto& [k, s] : _s) n += s.triangle_count();
    return n;
}

engine::render::MeshData MeshAcc::build(const std::string& name, MaterialLib& lib) const {
    engine::render::MeshData m;
    m.name = name;
    for (auto& [mat, s] : _s) {
        // A material may have been asked for and then have received only triangles without area.
        if (s.positions.empty()) continue;
        // Scaling works on a copy, so the gathered surfaces stay in metres and a second build does
        // not scale them twice.
        MeshSurface out = s;
        // At 0.5 repeats per metre a 3 m wall shows the picture one and a half times. Plates, with
        // 0, keep their coordinates.
        if (const float k = lib.uv_scale(mat); k > 0.0f && k != 1.0f)
            for (vec2& t : out.uvs) t *= k;
        out.material_name = mat;
        out.material = lib.get(mat);
        // Tangents serve only a normal map, so they are dropped where the material has none.
        if (!out.material || !out.material->normal_texture) out.tangents.clear();
        m.surfaces.push_back(std::move(out));
    }
    return m;
}

}  // namespace worldgen
