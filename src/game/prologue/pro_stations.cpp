#include "game/prologue/pro_stations.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/prologue/pro_extras.h"

namespace game {
namespace {

namespace render = engine::render;
namespace phys = engine::physics;
constexpr glm::vec3 UP{0, 1, 0};

glm::mat3 yawed(float ya) {
    return glm::mat3(glm::rotate(glm::mat4(1.0f), ya, UP));
}

// The frame right, up, along the road, made a rotation: a box is the same either way round.
glm::mat3 framed(const glm::vec3& right) {
    const glm::vec3 r = glm::normalize(glm::vec3(right.x, 0, right.z));
    return glm::mat3(r, UP, glm::cross(r, UP));
}

glm::vec4 darker(const std::string& hex, float k) {
    glm::vec4 c = render::color_from_hex(hex);
    return glm::vec4(glm::vec3(c) * (1.0f - k), c.a);
}

}  // namespace

ProStations::ProStations(render::RenderWorld& world, const ProExtras& extras,
                         const std::vector<StationRecord>& stations, const std::string& vendor)
    : engine::Node3D("Stations"), _world(world), _extras(extras), _vendor(vendor) {
    for (size_t i = 0; i < stations.size(); ++i) _build(stations[i], i);
}

void ProStations::_build(const StationRecord& st, size_t index) {
    const bool dead = st.kind == "abandoned";
    const auto& b = st.brand;
    std::vector<Box> boxes;
    const glm::mat3 ya = yawed(st.F.ya);
    auto forecourt = [&](glm::vec3 size, glm::vec3 pos, const glm::vec4& color, float glow = 0) {
        boxes.push_back({size, pos, ya, color, glow});
    };
    auto hex = [](const std::string& h) { return render::color_from_hex(h); };
    // The islands of this station, in the extras' order.
    std::set<int> mine;
    for (const PumpRecord& p : _extras.pumps)
        if (p.station == int(index)) mine.insert(p.disp);
    glm::vec3 c(0.0f);
    for (int i : mine) {
        const PumpIsland& isl = _extras.islands[size_t(i)];
        const glm::vec3 p = isl.pos;
        c += p;
        forecourt({0.9f, 1.9f, 0.6f}, p + glm::vec3(0, 0.95f, 0),
                  dead ? darker(b.bg, 0.45f) : hex(b.bg));
        forecourt({1.2f, 0.25f, 2.4f}, p + glm::vec3(0, 0.12f, 0), hex("#6b6b66"));
        render::Label3D* l = _label(isl.text, p + glm::vec3(0, 2.3f, 0), 40, 0.006f,
                                    dead ? "#7a3a2a" : "#7dff8a", 8, {0, 0, 0, 1}, true);
        _displays.push_back({l, i});
    }
    if (!mine.empty()) {
        c /= float(mine.size());
        forecourt({13.0f, 0.45f, 18.0f}, c + glm::vec3(0, 5.4f, 0),
                  hex(dead ? "#77746a" : "#e8e6df"));
        forecourt({13.2f, 0.5f, 0.25f}, c + glm::vec3(0, 5.4f, 0) + ya * glm::vec3(0, 0, 9.05f),
                  hex(b.bg), dead ? 0.0f : 0.6f);
        for (float sx : {-5.5f, 5.5f})
            for (float sz : {-7.5f, 7.5f})
                forecourt({0.35f, 5.4f, 0.35f}, c + ya * glm::vec3(sx, 2.7f, sz), hex("#bdbab0"));
        // The canopy's lamps light the forecourt, at night above all; a dead one is dark.
        if (!dead) {
            render::LightDesc ld;
            ld.type = render::LightType::point;
            ld.color = render::color_from_hex("#fff4e0");
            ld.energy = 2.2f;
            ld.range = 16.0f;
            ld.source_radius = 0.6f;
            ld.upward = 0.15f;
            auto* lamp = make_child<render::Light3D>(_world, ld, "CanopyLamp");
            lamp->set_position(c + glm::vec3(0, 5.0f, 0));
        }
    }
    // The price sign.
    const glm::vec3 sign = st.F.o + st.F.right * 8.0f;
    forecourt({0.4f, 6.0f, 0.4f}, sign + glm::vec3(0, 3.0f, 0), hex("#555555"));
    forecourt({2.6f, 3.2f, 0.3f}, sign + glm::vec3(0, 6.6f, 0), hex(b.bg), dead ? 0.0f : 0.4f);
    char text[256];
    std::snprintf(text, sizeof text, "%s\nАИ-92  %.2f\nАИ-95  %.2f\n%s", b.name.c_str(),
                  double(ProExtras::FUEL_PRICE), ProExtras::FUEL_PRICE + 5.7,
                  st.kind == "shop" ? "шаурма 199" : "туалет 50");
    const glm::vec4 acc = darker(b.acc, 0.6f);
    _label(text, sign + glm::vec3(0, 6.7f, 0), 64, 0.012f, b.fg, 10, acc, false);
    const glm::mat3 fr = framed(st.F.right);
    auto building = [&](glm::vec3 size, glm::vec3 pos, const glm::vec4& color, float glow = 0) {
        boxes.push_back({size, pos, fr, color, glow});
    };
    if (st.shop_rect) {
        const auto& r = *st.shop_rect;
        const glm::vec3 sc =
            st.F.o + st.F.t * ((r.al0 + r.al1) / 2) + st.F.right * ((r.ac0 + r.ac1) / 2);
        const float wl = r.al1 - r.al0, wa = r.ac1 - r.ac0;
        building({wa, 0.15f, wl}, sc + glm::vec3(0, 0.07f, 0), hex("#9a958a"));
        building({wa + 0.6f, 0.35f, wl + 0.6f}, sc + glm::vec3(0, 3.4f, 0), hex("#e8e6df"));
        building({0.25f, 3.3f, wl}, sc + st.F.right * (wa / 2) + glm::vec3(0, 1.65f, 0),
                 hex("#d8d2c4"));
        for (float e : {-1.0f, 1.0f})
            building({wa, 3.3f, 0.25f}, sc + st.F.t * (e * wl / 2) + glm::vec3(0, 1.65f, 0),
                     hex("#d8d2c4"));
        const glm::vec3 front = sc - st.F.right * (wa / 2) + glm::vec3(0, 3.0f, 0);
        building({0.6f, 0.5f, 0.6f * wl}, front, hex(b.bg), 0.5f);
        _label("МАГАЗИН 24", front - st.F.right * 0.4f, 56, 0.008f, "#ffffff", 8, {0, 0, 0, 1},
               false);
    }
    if (st.vendor) {
        const glm::vec3 pos = st.vendor->pos, ask = st.vendor->ask;
        glm::vec3 d = ask - pos;
        d.y = 0;
        const glm::mat3 across =
            glm::length(d) > 1e-3f ? framed(glm::cross(UP, glm::normalize(d))) : fr;
        // The counter stands between the vendor and the customer, along its long side.
        boxes.push_back({{2.8f, 1.05f, 0.7f},
                         (pos + ask) * 0.5f + glm::vec3(0, 0.52f, 0),
                         across,
                         hex("#6d4c32"),
                         0.0f});
        boxes.push_back(
            {{0.5f, 1.4f, 0.32f}, pos + glm::vec3(0, 0.7f, 0), across, hex("#a8344a"), 0});
        boxes.push_back(
            {{0.24f, 0.25f, 0.24f}, pos + glm::vec3(0, 1.52f, 0), across, hex("#e0b48f"), 0});
        _label(_vendor, pos + glm::vec3(0, 2.25f, 0), 32, 0.008f, "#ffd23a", 8, {0, 0, 0, 1},
               false);
    }
    if (st.toilet) {
        building({1.4f, 2.4f, 1.4f}, st.toilet->pos + glm::vec3(0, 1.2f, 0), hex("#3f7f5a"));
        _label("WC 50 ₽", st.toilet->pos + glm::vec3(0, 2.8f, 0), 40, 0.008f, "#ffffff", 8,
               {0, 0, 0, 1}, false);
    }
    _mesh(boxes);
}

void ProStations::_mesh(const std::vector<Box>& boxes) {
    // One surface per colour and glow.
    std::map<std::array<float, 5>, render::MeshSurface> by;
    for (const Box& bx : boxes) {
        render::MeshSurface s = render::make_box(bx.size);
        render::MeshSurface& out = by[{bx.color.r, bx.color.g, bx.color.b, bx.color.a, bx.glow}];
        const uint32_t base = uint32_t(out.positions.size());
        for (size_t i = 0; i < s.positions.size(); ++i) {
            out.positions.push_back(bx.pos + bx.basis * s.positions[i]);
            if (i < s.normals.size()) out.normals.push_back(bx.basis * s.normals[i]);
            if (i < s.uvs.size()) out.uvs.push_back(s.uvs[i]);
        }
        for (uint32_t i : s.indices) out.indices.push_back(base + i);
        phys::Transform xf;
        xf.position = bx.pos;
        xf.rotation = glm::quat_cast(bx.basis);
        _shapes.push_back(phys::ShapeDesc::box(bx.size * 0.5f, xf));
    }
    auto mesh = std::make_shared<render::MeshData>();
    mesh->name = "station";
    for (auto& [key, surf] : by) {
        auto m = std::make_shared<render::MaterialDesc>();
        m->name = "station";
        m->albedo = {key[0], key[1], key[2], key[3]};
        m->roughness = 0.8f;
        if (key[4] > 0) {
            m->emission = glm::vec3(m->albedo);
            m->emission_energy = key[4];
        }
        surf.material = m;
        mesh->surfaces.push_back(std::move(surf));
    }
    if (!mesh->surfaces.empty()) make_child<engine::assets::ModelNode>("StationBoxes", mesh);
}

render::Label3D* ProStations::_label(const std::string& text, const glm::vec3& pos, float font,
                                     float pixel, const std::string& color, int outline,
                                     const glm::vec4& outline_color, bool whole) {
    render::LabelDesc d;
    d.text = text;
    d.font_size = font;
    d.pixel_size = pixel;
    d.color = render::color_from_hex(color);
    d.outline_size = outline;
    d.outline_color = outline_color;
    auto* l = make_child<render::Label3D>(_world, d, "label");
    l->set_position(pos);
    _labels.push_back({l, whole});
    return l;
}

void ProStations::face(const glm::vec3& camera) {
    for (auto& [label, island] : _displays)
        if (size_t(island) < _extras.islands.size() &&
            label->text() != _extras.islands[size_t(island)].text)
            label->set_text(_extras.islands[size_t(island)].text);
    for (const Facing& f : _labels) {
        const glm::vec3 d = camera - f.label->position();
        const float hd = glm::length(glm::vec2(d.x, d.z));
        if (hd < 1e-3f && std::abs(d.y) < 1e-3f) continue;
        const float pitch = f.whole ? -std::atan2(d.y, hd) : 0.0f;
        f.label->set_rotation_euler({pitch, std::atan2(d.x, d.z), 0.0f});
    }
}

}  // namespace game
