// The lawn's set-up, its queries, the density factor and its dump.
#include "game/world/vegetation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/core/settings.h"

namespace game {

namespace render = engine::render;
namespace js = engine::js;

namespace {

// Sets the lawn up from a quality row, a data file and mask images, then keeps its density in step
// with the settings. build() runs in a fixed order: configuration, data and masks, grass, falling
// leaves, density, and only then the settings listener and the game slot. A failed load stops it
// before the grass, leaving the lawn unbuilt and unregistered. Density acts through each layer's
// instance count and a shader value, and kept_shown repeats that selection on the CPU so dump()
// can report it.
constexpr std::pair<const char*, double> DENS[] = {
    {"off", 0.0}, {"low", 0.5}, {"mid", 1.0}, {"high", 1.35}};

}  // namespace

LawnCfg LawnCfg::of(const std::string& quality, bool mobile) {
    static const LawnCfg ROWS[] = {{"low", 7000, 2, 7.0f, 3500, 22.0f, true, 60},
                                   {"medium", 20000, 3, 11.0f, 7000, 32.0f, false, 140},
                                   {"high", 28000, 4, 13.0f, 9000, 40.0f, false, 180},
                                   {"ultra", 33000, 4, 15.0f, 10000, 48.0f, false, 220}};
    // Starts from the medium row, so an unknown quality name gets medium.
    LawnCfg c = ROWS[1];
    for (const LawnCfg& r : ROWS)
        if (r.name == quality) c = r;
    // Scales down the chosen row and truncates to whole numbers: medium's 7000 cards become 3150
    // and its 140 falling leaves 56. Segments and radii stay the same.
    if (mobile) {
        c.tufts = int(c.tufts * 0.35);
        c.cards = int(c.cards * 0.45);
        c.fall = int(c.fall * 0.4);
    }
    return c;
}

engine::json LawnCfg::to_json() const {
    return {{"name", name},
            {"tufts", tufts},
            {"segs", segs},
            {"rNear", r_near},
            {"cards", cards},
            {"rFar", r_far},
            {"windSimple", wind_simple},
            {"fall", fall}};
}

Vegetation::Vegetation(VegetationEnv env) : engine::Node("Vegetation"), _env(std::move(env)) {
    set_fixed_processing(false);
}

// The multimeshes are held by the renderer, not by child nodes, so they have to be removed by
// hand. Without a renderer there is nothing to release.
Vegetation::~Vegetation() {
    if (!_env.render) return;
    for (const SetInfo& s : _sets) _env.render->remove_multimesh(s.mm);
    for (const GrassLayer& l : _layers) _env.render->remove_multimesh(l.mm);
}

// Reads the tree spots, leaf piles and masks, and fills error when it returns false. Entries that
// are not objects are skipped without failing the load.
bool Vegetation::_load_data(std::string& error) {
    auto text = _env.files.read_game_file(DATA);
    if (!text) {
        error = std::string("no ") + DATA;
        return false;
    }
    auto data = engine::parse_json(*text);
    if (!data || !data->is_object()) {
        error = std::string(DATA) + " is not a JSON object";
        return false;
    }
    for (const engine::json& s : js::arr(*data, "spots")) {
        if (!s.is_object()) continue;
        TreeSpot t;
        t.x = js::numf(s, "x");
        t.z = js::numf(s, "z");
        t.species = js::str(s, "species");
        t.crown_r = js::numf(s, "crownR", 3.0f);
        t.h = js::numf(s, "h", 9.0f);
        _spots.push_back(t);
    }
    for (const engine::json& p : js::arr(*data, "piles"))
        if (p.is_object()) _piles.push_back({js::numf(p, "x"), js::numf(p, "z"), js::numf(p, "r")});
    const std::string dir = DIR;
    if (!_masks.load(_env.files.game_path(dir + "lawn_mask.png").string(),
                     _env.files.game_path(dir + "lawn_aux.png").string(), error))
        return false;
    // Comes last, so a missing or unreadable mask stops the load before any sets are built.
    _build_sets(js::obj(*data, "inst"));
    return true;
}

bool Vegetation::build() {
    _cfg = LawnCfg::of(_env.settings.text("quality", "medium"), _env.settings.is_mobile_mode());
    std::string error;
    if (!_load_data(error)) {
        log_warn("lawn", "no lawn: %s", error.c_str());
        // Drops whatever the masks hold after a failed load, so later queries don't work on
        // partial data.
        _masks = {};
        return false;
    }
    _build_grass();
    render::MaterialRef leaf_mat = make_material({{"map", "leaf_atlas"},
                                                  {"alphaTest", 0.45},
                                                  {"side", 2},
                                                  {"rough", 0.85},
                                                  {"color", 16777215},
                                                  {"key", ""}},
                                                 {"atlas"});
    _leaves = make_child<LeafFall>(_masks, _spots, _piles, _cfg.fall, _env.seed,
                                   _env.draws ? _env.render : nullptr, leaf_mat, _env.step_sound);
    // Must follow _build_grass, because it walks the layers made there.
    set_density(density_factor());
    // Quality counts too, since the factor falls back to the quality preset. Only the density
    // follows a change here; _cfg and the tuft counts chosen from it stay as built.
    _env.settings.changed.connect(this, [this](const std::string& key) {
        if (key == "grassDensity" || key == "quality" || key == "*") set_density(density_factor());
    });
    _built = true;
    _env.game.set(Slot::lawn, this);
    return true;
}

// An unset value defers to the quality preset, and a name missing from the table gives 1.0.
double Vegetation::density_factor() const {
    const engine::json& v = _env.settings.g("grassDensity");
    if (v.is_null()) return _env.settings.quality_preset().grass_k.value_or(1.0);
    const std::string name = js::as_str(v);
    for (const auto& [k, f] : DENS)
        if (name == k) return f;
    return 1.0;
}

void Vegetation::set_density(double k) {
    _d = k > 1.0 ? std::min(1.25, k) : 1.0;
    for (GrassLayer& l : _layers) {
        l.visible = k > 0.0;
        // At least one instance stays in the count even at factor 0, where visible does the
        // hiding. The inner max keeps the clamp's bounds in order for an empty layer.
        l.drawn = std::clamp(int(std::lround(double(l.n) * std::min(1.0, k))), 1, std::max(l.n, 1));
        // Visibility and count are already stored by now, so dump() reports them even without a
        // renderer.
        if (!_env.render) continue;
        if (const render::MultiMeshDesc* d = _env.render->multimesh(l.mm)) {
            render::MultiMeshDesc nd = *d;
            nd.visible = l.visible;
            _env.render->update_multimesh(l.mm, nd);
        }
        _env.render->set_visible_instance_count(l.mm, l.drawn);
        l.material->uniforms["density"] = {float(_d), 0, 0, 0};
    }
}

engine::json Vegetation::query(float x, float z) const {
    return {{"pos", {x, z}},         {"ground_y", ground_y(x, z)}, {"density", density(x, z)},
            {"kind", kind_at(x, z)}, {"litter", litter_at(x, z)},  {"surface", surface_at(x, z)}};
}

// Counts the instances that pass the lawn mask, and those of them that are also within range and
// roughly in view.
std::pair<int, int> Vegetation::kept_shown(const GrassLayer& l, const glm::vec3& cam,
                                           const glm::vec3& fwd) const {
    int kept = 0, shown = 0;
    // The tiny offset keeps the normalisation from dividing by zero when the camera looks straight
    // down.
    glm::vec2 f(fwd.x + 0.00001f, fwd.z + 0.00001f);
    f = glm::normalize(f);
    auto S = [](float a, float b, float x) {
        const float u = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
        return u * u * (3 - 2 * u);
    };
    const int n = l.visible ? std::min(l.drawn, int(l.placement.size())) : 0;
    for (int i = 0; i < n; ++i) {
        const glm::vec4 p = l.placement[size_t(i)];
        glm::vec2 rel(p.x - cam.x + l.tile / 2, p.y - cam.z + l.tile / 2);
        // Wraps the tuft into the tile centred on the camera, so the patch follows it. With a tile
        // of 20, the camera at 100 and a tuft at 3, -87 wraps to 13 and then to 3 after the half
        // tile is taken off, giving 103.
        rel -= l.tile * glm::floor(rel / l.tile);
        rel -= glm::vec2(l.tile / 2);
        const float wx = cam.x + rel.x, wz = cam.z + rel.y, d = glm::length(rel);
        // The shader samples the mask over [0, 1] of the rectangle; the border itself is kept.
        const float mx = (wx - LawnMasks::X0) / LawnMasks::W,
                    mz = (wz - LawnMasks::Z0) / LawnMasks::H;
        const float in = (mx >= 0 && mx <= 1 && mz >= 0 && mz <= 1) ? 1.0f : 0.0f;
        const float r = in > 0 ? _masks.bilinear(_masks.lawn, 0, wx, wz) : 0.0f;
        // Each tuft has its own threshold in w. A mask value of 0.5 at _d = 1.25 gives 0.625 and
        // keeps tufts with thresholds up to that.
        if (r * in * float(_d) < p.w) continue;
        ++kept;
        // The layer fades out from r0 to r1. If r3 is set it also fades in from r2 to r3, which
        // leaves the ground near the camera to another layer.
        float fade = 1.0f - S(l.r0, l.r1, d);
        if (l.r3 > 0) fade *= S(l.r2, l.r3, d);
        // Close tufts count whatever the heading; farther ones count up to about 107 degrees to
        // either side of it.
        const bool view = d < 2.8f || glm::dot(rel, f) > -0.3f * d;
        if (fade > 0.0f && view) ++shown;
    }
    return {kept, shown};
}

engine::json Vegetation::dump() const {
    engine::json j = {{"built", _built}, {"cfg", _cfg.to_json()}};
    // Before a successful build only the flag and the configuration are reported.
    if (!_built) return j;
    engine::json layers = engine::json::array();
    for (const GrassLayer& l : _layers) {
        auto [kept, shown] = kept_shown(l, _camera, _forward);
        layers.push_back({{"name", l.name},
                          {"instances", l.n},
                          {"drawn", l.visible ? l.drawn : 0},
                          {"visible", l.visible},
                          {"shown", shown},
                          {"kept", kept}});
    }
    j["layers"] = layers;
    j["D"] = _d;
    j["wind_t"] = _wind_t;
    j["wind_k"] = _wind_k;
    engine::json push = engine::json::array();
    for (const Pusher& p : _push) push.push_back({p.x, p.z, p.radius, p.strength});
    j["pushers"] = push;
    j["trample"] = {{"active", _trample.active_count()},
                    {"largest", _trample.largest()},
                    {"uploads", _trample.uploads()}};
    engine::json sets = engine::json::array();
    for (const SetInfo& s : _sets)
        sets.push_back({{"name", s.name},
                        {"instances", s.instances},
                        {"shadow", s.shadow},
                        {"range", s.range}});
    j["sets"] = sets;
    j["leaves"] = _leaves ? _leaves->dump() : engine::json(nullptr);
    return j;
}

}  // namespace game
