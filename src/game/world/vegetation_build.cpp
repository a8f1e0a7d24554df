// The lawn's drawn parts: the instance sets of trees, bushes and plants, their materials, and
// the two grass layers.
#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_asset.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/render/grass.h"
#include "game/world/vegetation.h"

namespace game {

namespace render = engine::render;
namespace js = engine::js;

namespace {

bool starts_with(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// Bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue, and higher bits are dropped: 0xFF8000
// becomes 255, 128, 0, then 1, 0.502, 0 before the conversion to linear.
glm::vec3 hex_color(long long rgb) {
    const glm::vec3 c(float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255));
    return render::srgb_to_linear(c / 255.0f);
}

glm::vec4 lin(const char* hex) {
    return glm::vec4(glm::vec3(render::color_from_hex(hex)), 1.0f);
}

}  // namespace

// The cache is keyed by name alone: the first call for a name fixes srgb, and later callers share
// the same object, so a change made through one pointer reaches all of them. A texture that failed
// to load is cached too, which keeps the warning to one per name.
render::CpuTextureRef Vegetation::_texture(const std::string& name, bool srgb) {
    auto it = _textures.find(name);
    if (it != _textures.end()) return it->second;
    auto tex = std::make_shared<render::CpuTexture>();
    tex->srgb = srgb;
    tex->mipmaps = true;
    tex->repeat = true;
    const std::string rel = std::string(DIR) + name + ".png";
    std::optional<render::Image> img;
    if (engine::is_safe_relative_path(name)) img = render::load_png(_env.files.game_path(rel));
    if (img)
        tex->image = std::move(*img);
    else
        log_warn("lawn", "no texture '%s'", rel.c_str());  // drawn as the renderer's placeholder
    _textures[name] = tex;
    return tex;
}

render::MaterialRef Vegetation::make_material(const engine::json& desc,
                                              const std::vector<std::string>& extra) {
    std::vector<std::string> sw = extra;
    const std::string key = js::str(desc, "key");
    // The key alone decides the sway: "windG" gives grass, "wind" gives tree, and "windL" gives
    // tree with flutter. Grass wins over flutter, so "windGL" is plain grass.
    const bool wind = starts_with(key, "wind");
    const bool grass = wind && key.find('G') != std::string::npos;
    const bool tree = wind && !grass;
    const bool flutter = tree && key.find('L') != std::string::npos;
    if (grass) sw.push_back("grass");
    if (tree) sw.push_back(flutter ? "tree_flutter" : "tree");
    const engine::json& map = js::get(desc, "map");
    const engine::json& normal = js::get(desc, "normalMap");
    const double alpha = js::num(desc, "alphaTest", 0.0);
    if (map.is_string()) sw.push_back("map");
    if (normal.is_string()) sw.push_back("normal");
    if (alpha > 0.0) sw.push_back("alpha");
    const bool both = js::num(desc, "side", 0.0) == 2.0;

    auto m = std::make_shared<render::MaterialDesc>();
    m->name = "veg";
    m->shader = "vegetation";
    // The switches in the order they were added make the name, such as "veg:tree:map:alpha:both".
    // Colours and texture names are not part of it, so different materials can share a name.
    for (const std::string& s : sw) m->name += ":" + s;
    if (both) m->name += ":both";
    m->albedo = glm::vec4(hex_color(js::integer(desc, "color", 16777215)), 1.0f);
    m->roughness = js::numf(desc, "rough", 0.8f);
    m->metallic = 0.0f;
    m->vertex_colors = true;
    m->cull = both ? render::CullMode::none : render::CullMode::back;
    if (map.is_string()) m->albedo_texture = _texture(map.get<std::string>(), true);
    if (normal.is_string()) m->normal_texture = _texture(normal.get<std::string>(), false);
    m->alpha_cutoff = alpha > 0.0 ? float(alpha) : 0.5f;
    if (alpha > 0.0) m->transparency = render::Transparency::alpha_scissor;
    // In order: grass, tree, flutter, atlas. Atlas can come only from the caller's extra list, as
    // nothing above adds it.
    m->uniforms["switches"] = {grass ? 1.0f : 0.0f, tree ? 1.0f : 0.0f, flutter ? 1.0f : 0.0f,
                               std::find(sw.begin(), sw.end(), "atlas") != sw.end() ? 1.0f : 0.0f};
    m->uniforms["wind"] = {float(_wind_t), float(_wind_k), 0.0f, 0.0f};
    // Keeping the shared pointer lets step() write the new wind into the material each frame; one
    // not listed keeps the values set above.
    if (grass || tree) _wind_mats.push_back(m);
    return m;
}

void Vegetation::_build_sets(const engine::json& inst) {
    std::map<std::string, render::MeshRef> meshes;
    auto path = _env.files.game_path(std::string(DIR) + "vegetation.glb");
    if (auto model = engine::assets::load_model(path)) {
        // Sets find their mesh by node name; emplace keeps the first when a name repeats, and the
        // node's own transform is not applied.
        for (const auto& n : model->nodes)
            if (n.mesh >= 0 && size_t(n.mesh) < model->meshes.size())
                meshes.emplace(n.name, model->meshes[size_t(n.mesh)]);
    } else {
        log_warn("lawn", "no vegetation model %s", path.string().c_str());
    }
    for (auto it = inst.begin(); it != inst.end(); ++it) {
        const std::string& name = it.key();
        const engine::json& e = it.value();
        const std::string mesh_name = js::str(e, "mesh");
        auto mesh = meshes.find(mesh_name);
        if (mesh == meshes.end()) {
            log_warn("lawn", "vegetation: нет меша %s", mesh_name.c_str());
            continue;
        }
        std::vector<glm::mat4> xf;
        for (const engine::json& row : js::arr(e, "xf")) {
            bool ok = row.is_array() && row.size() == 12;
            // The loop ends at the first entry that is not a finite number, and the whole row is
            // then dropped.
            for (size_t k = 0; ok && k < 12; ++k)
                ok = row[k].is_number() && std::isfinite(row[k].get<double>());
            if (!ok) {
                log_warn("lawn",
                         "vegetation: set '%s' has an \"xf\" row without 12 numbers; skipped",
                         name.c_str());
                continue;
            }
            // The 12 numbers are four columns of three: row[10], for example, goes to m[3][1], the
            // y of the translation. The bottom row stays 0, 0, 0, 1 from the identity.
            glm::mat4 m(1.0f);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) m[c][r] = row[size_t(c * 3 + r)].get<float>();
            xf.push_back(m);
        }
        const engine::json& cols = js::get(e, "col");
        SetInfo s;
        s.name = name;
        s.instances = int(xf.size());
        // detail_10 is matched whole, so detail_1 or detail_100 casts no shadow and gets the 80 m
        // range.
        s.shadow = starts_with(name, "tree") || starts_with(name, "bush") || name == "detail_10";
        s.range = s.shadow ? 0.0f : RANGE_M;
        // Made before the render check, so the textures and the wind list are filled even with
        // nothing to draw.
        render::MaterialRef mat = make_material(js::get(e, "mat"));
        if (_env.render) {
            render::MultiMeshDesc d;
            d.mesh = mesh->second;
            d.material = mat;
            d.cast_shadow = s.shadow;
            d.visibility_end = s.range;
            s.mm = _env.render->add_multimesh(d, s.instances);
            for (int i = 0; i < s.instances; ++i) {
                _env.render->set_instance_transform(s.mm, i, xf[size_t(i)]);
                // Starts as white, so a channel the data lacks stays 1, and the fourth component
                // is 1 throughout.
                glm::vec4 c(1.0f);
                if (cols.is_array() && size_t(i) < cols.size() && cols[size_t(i)].is_array()) {
                    const engine::json& v = cols[size_t(i)];
                    for (size_t k = 0; k < 3 && k < v.size(); ++k)
                        c[int(k)] = float(js::as_num(v[k], 1.0));
                }
                _env.render->set_instance_color(s.mm, i, c);
            }
        }
        _sets.push_back(s);
    }
}

void Vegetation::_build_grass() {
    auto mask = std::make_shared<render::CpuTexture>();
    mask->image = _masks.lawn;
    mask->filter_linear = true;
    mask->mipmaps = false;
    mask->repeat = false;
    mask->srgb = false;
    // One generator with a fixed seed serves both layers, near first: the same configuration gives
    // the same field each time, but a change in the number of tufts also moves the cards.
    engine::Rng rng(GRASS_SEED);
    const float rn = _cfg.r_near, rf = _cfg.r_far;
    // With r_near 10 and r_far 40 the tufts get tile 20 and fade radii 7.2, 10, 0, 0, and the
    // cards tile 80 and radii 28, 40, 5.5, 9.5. The cards' last pair lies inside the tufts' radius
    // of 10, so the ranges of the two layers overlap.
    GrassLayer near{"GrassTufts", _cfg.tufts, 2 * rn, 0.72f * rn, rn,   0.0f,
                    0.0f,         0.06f,      0.16f,  0.016f,     false};
    GrassLayer far{"GrassCards", _cfg.cards, 2 * rf, 0.7f * rf, rf,  0.55f * rn,
                   0.95f * rn,   0.08f,      0.15f,  0.26f,     true};
    for (GrassLayer* l : {&near, &far}) {
        l->placement.resize(size_t(std::max(l->n, 0)));
        for (glm::vec4& p : l->placement) {
            p.x = float(rng.uniform()) * l->tile;
            p.y = float(rng.uniform()) * l->tile;
            p.z = float(rng.uniform() * 2.0 * engine::pi<double>);
            p.w = float(rng.uniform());
        }
        auto m = std::make_shared<render::MaterialDesc>();
        m->name = l->name;
        m->shader = "grass";
        m->cast_shadow = false;
        m->cull = render::CullMode::none;
        m->roughness = 0.82f;
        m->textures["lawn_mask"] = mask;
        m->textures["trample"] = _trample.texture();
        m->uniforms["lawn"] = {LawnMasks::X0, LawnMasks::Z0, LawnMasks::W, LawnMasks::H};
        m->uniforms["tile"] = {l->tile, 0, 0, 0};
        m->uniforms["fade"] = {l->r0, l->r1, l->r2, l->r3};
        m->uniforms["shape"] = {l->hmin, l->hmax, l->width, l->cards ? 1.0f : 0.0f};
        m->uniforms["wind"] = {0.0f, 1.0f, std::cos(0.65f), std::sin(0.65f)};
        m->uniforms["wind_simple"] = {_cfg.wind_simple ? 1.0f : 0.0f, 0, 0, 0};
        m->uniforms["density"] = {1.0f, 0, 0, 0};
        m->uniforms["sun"] = {0, 0, 0, 0};
        // The names must match those step() writes; until it does, each slot has strength 0.
        for (int k = 0; k < TrampleMap::SLOTS; ++k)
            m->uniforms["pusher" + std::to_string(k)] = {0, 0, 0.01f, 0};
        m->uniforms["root"] = lin("#2c3a18");
        m->uniforms["green"] = lin("#5f7a2e");
        m->uniforms["olive"] = lin("#86903e");
        m->uniforms["dry"] = lin("#b3a052");
        m->uniforms["straw"] = lin("#c8b27a");
        if (l->cards) {
            auto card = _texture("lawn_card", true);
            card->repeat = false;
            m->albedo_texture = card;
            m->transparency = render::Transparency::alpha_scissor;
            m->alpha_cutoff = 0.5f;
        }
        l->material = m;
        l->drawn = l->n;
        // An empty layer gets no multimesh but still joins _layers, so the tufts stay first and
        // the cards second.
        if (_env.render && l->n > 0) {
            render::MultiMeshDesc d;
            d.mesh = l->cards ? render::make_grass_card_mesh()
                              : render::make_grass_tuft_mesh(_cfg.segs, TUFT_SEED);
            d.material = m;
            d.cast_shadow = false;
            // The instances get custom data but no transform, so their extent is stated by hand,
            // 200 each way on the ground.
            d.custom_aabb.min = {-200, -5, -200};
            d.custom_aabb.max = {200, 25, 200};
            l->mm = _env.render->add_multimesh(d, l->n);
            for (int i = 0; i < l->n; ++i)
                _env.render->set_instance_custom(l->mm, i, l->placement[size_t(i)]);
        }
        _layers.push_back(std::move(*l));
    }
}

}  // namespace game
