/*
 * Simulates falling, whirling and landed leaves in a fixed number of slots, drawn as instances of
 * one mesh. The per-slot arrays share one index, which is also the instance number. A slot goes
 * from idle to falling or whirling, then to landed and back to idle. Each update works out the
 * wind, runs the whirlwind and the player's kicks, then advances and draws the slots. Kicks and
 * whirlwinds take slots from the same set as the trees, so the number of leaves never grows.
 */
#include "game/world/leaf_fall.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "game/world/lawn_masks.h"

namespace game {

namespace render = engine::render;

namespace {

constexpr float TAU = 2.0f * engine::pi<float>;
// Above every resting height: the ground's top (0.12 m) plus a lawn leaf's lift (0.07 m).
constexpr float REST_TOP = 0.2f;

struct Palette {
    const char* species;
    std::vector<const char*> colors;
};

const std::vector<Palette>& palette() {
    static const std::vector<Palette> p = {
        {"birch", {"#e2b83c", "#d9a92c", "#f0cf55", "#c99a26", "#b8a43a", "#8f9a3a", "#e8c24a"}},
        {"maple", {"#d8561f", "#e4772a", "#c43a1e", "#efa334", "#b8301c", "#e9b43c", "#9e2a1c"}},
        {"oak", {"#8a6a2a", "#a8782c", "#6f7a30", "#5d6e2c", "#b98b3a", "#7a5a24", "#94862f"}},
        {"poplar", {"#d6c23c", "#c2b23a", "#e2cf52", "#9aa03a", "#7f9436", "#b8a230"}},
    };
    return p;
}

const std::vector<const char*>& colors_of(const std::string& species) {
    for (const Palette& p : palette())
        if (species == p.species) return p.colors;
    // The fallback goes by position, so maple must stay second in the table.
    return palette()[1].colors;  // "maple" for a species not in the table
}

// Zero scale hides an instance while its slot number stays in use.
glm::mat4 collapsed() {
    return glm::scale(glm::mat4(1.0f), glm::vec3(0.0f));
}

}  // namespace

LeafFall::LeafFall(const LawnMasks& masks, const std::vector<TreeSpot>& spots,
                   std::vector<LeafPile> piles, int slots, uint64_t seed,
                   render::RenderWorld* world, render::MaterialRef material,
                   std::function<void()> step_sound)
    : engine::Node("LeafFall"),
      _masks(masks),
      _piles(std::move(piles)),
      _rng(seed),
      _world(world),
      _step_sound(std::move(step_sound)) {
    set_fixed_processing(false);
    set_frame_processing(false);  // the lawn steps it
    for (const TreeSpot& s : spots)
        if (!s.species.empty()) _trees.push_back(s);
    // Without slots or a tree with a species there are no slots at all, and update, kick and
    // start_whirl return early.
    const size_t n = (slots > 0 && !_trees.empty()) ? size_t(slots) : 0;
    _pos.assign(n, glm::vec3(0.0f));
    _vel = _rot = _spin = _pos;
    _state.assign(n, IDLE);
    _t.assign(n, 0.0);
    _life.assign(n, 0.0);
    _phase.assign(n, 0.0f);
    _scale.assign(n, 1.0f);
    _drawn.assign(n, 0.0f);
    if (n == 0) return;
    std::vector<int> cells(n);
    // Drawn before the check for a render world, so one seed gives the same sequence with or
    // without drawing.
    for (size_t i = 0; i < n; ++i) {
        cells[i] = _rng.range_int(0, 3);
        // An idle slot waits until its time passes zero; starts spread over 12 seconds keep the
        // leaves from dropping together.
        _t[i] = -12.0 * _rng.uniform();
    }
    _whirl_t = 12.0 + 20.0 * _rng.uniform();
    if (!_world) return;
    render::MultiMeshDesc d;
    d.mesh = make_leaf_mesh();
    d.material = material;
    d.cast_shadow = false;
    d.custom_aabb.min = {-200, -5, -200};
    d.custom_aabb.max = {200, 55, 200};
    _mm = _world->add_multimesh(d, int(n));
    const glm::vec4 start =
        glm::vec4(render::color_from_hex("#d9a73a").r, render::color_from_hex("#d9a73a").g,
                  render::color_from_hex("#d9a73a").b, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        _world->set_instance_transform(_mm, int(i), collapsed());
        _world->set_instance_color(_mm, int(i), start);
        _world->set_instance_custom(_mm, int(i), {float(cells[i]) / 4.0f, 0.0f, 0.25f, 0.5f});
    }
}

LeafFall::~LeafFall() {
    // No instances were made when there was no render world or no slot.
    if (_world && _mm.valid()) _world->remove_multimesh(_mm);
}

// Builds a square of 0.15 m from two strips, bent along x: the middle column lies at z = 0 and the
// side columns at 0.03 * 0.5 * 0.5 = 0.0075 m.
render::MeshRef LeafFall::make_leaf_mesh() {
    render::MeshSurface s;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c) {
            const float x = -0.075f + 0.075f * float(c), y = row == 0 ? 0.075f : -0.075f;
            const float xr = x / 0.15f;
            s.positions.push_back({x, y, 0.03f * xr * xr});
            s.uvs.push_back({float(c) / 2.0f, row == 0 ? 1.0f : 0.0f});
            s.normals.push_back(glm::normalize(glm::vec3(-0.8f * x, 0.0f, 1.0f)));
        }
    // Vertex c + 3 lies below vertex c. Both triangles run counter-clockwise seen from +z, the
    // side the normals face.
    for (uint32_t c = 0; c < 2; ++c)
        s.indices.insert(s.indices.end(), {c, c + 3, c + 1, c + 3, c + 4, c + 1});
    auto mesh = std::make_shared<render::MeshData>();
    mesh->name = "leaf";
    mesh->surfaces.push_back(std::move(s));
    return mesh;
}

int LeafFall::count(State s) const {
    return int(std::count(_state.begin(), _state.end(), int(s)));
}

// The scale last drawn, 0 while hidden; i must be a valid slot, as it is not checked.
float LeafFall::scale(int i) const {
    return _drawn[size_t(i)];
}

// Resets everything a slot carries over from its former leaf and leaves it falling; a caller
// wanting another state must set it afterwards.
void LeafFall::_start(size_t i, const glm::vec3& pos, const glm::vec3& vel,
                      const std::string& species) {
    _pos[i] = pos;
    _vel[i] = vel;
    _rot[i] = glm::vec3(_rng.uniform(), _rng.uniform(), _rng.uniform()) * TAU;
    const float a = float(_rng.uniform()), b = float(_rng.uniform()), c = float(_rng.uniform());
    _spin[i] = {(a - 0.5f) * 6.0f, (b - 0.5f) * 3.0f, (c - 0.5f) * 6.0f};
    _phase[i] = float(_rng.uniform()) * TAU;
    _scale[i] = 0.8f + 0.5f * float(_rng.uniform());
    _state[i] = FALL;
    _t[i] = 0.0;
    _life[i] = 0.0;
    const auto& cols = colors_of(species);
    const char* hex = cols[size_t(_rng.range_int(0, int(cols.size()) - 1))];
    // Brightness varies from 0.75 to 1.05, and is drawn even without a render world to keep the
    // random sequence the same.
    const float k = 0.75f + 0.3f * float(_rng.uniform());
    if (_world)
        _world->set_instance_color(
            _mm, int(i),
            glm::vec4(render::color_from_hex(hex).r * k, render::color_from_hex(hex).g * k,
                      render::color_from_hex(hex).b * k, 1.0f));
}

void LeafFall::_spawn_from_tree(size_t i, const glm::vec3& c) {
    std::vector<const TreeSpot*> near;
    for (const TreeSpot& t : _trees)
        if (std::hypot(t.x - c.x, t.z - c.z) <= SHED_RANGE) near.push_back(&t);
    if (near.empty()) {
        // No tree is near the camera, so the slot tries again in three seconds.
        _t[i] = -3.0;
        return;
    }
    const TreeSpot& t = *near[size_t(_rng.range_int(0, int(near.size()) - 1))];
    const float a = float(_rng.uniform()) * TAU;
    // The square root spreads leaves evenly over the crown's disc instead of crowding them at the
    // trunk. With a crown radius of 4 m, a draw of 0.25 gives 0.5 * 4 * 0.9 = 1.8 m.
    const float r = std::sqrt(float(_rng.uniform())) * t.crown_r * 0.9f;
    const float y = t.h * (0.45f + 0.4f * float(_rng.uniform()));
    _start(i, {t.x + std::cos(a) * r, y, t.z + std::sin(a) * r}, {0.0f, -0.2f, 0.0f}, t.species);
}

// Prefers an idle slot, then the leaf that has lain longest. Leaves in the air are not taken, so
// the result is -1 when all slots are flying.
int LeafFall::_free_slot() const {
    int best = -1;
    for (size_t i = 0; i < _state.size(); ++i) {
        if (_state[i] == IDLE) return int(i);
        if (_state[i] == LAND && (best < 0 || _t[i] > _t[size_t(best)])) best = int(i);
    }
    return best;
}

void LeafFall::kick(float x, float z, float vx, float vy, float vz, bool whirl) {
    if (_trees.empty()) return;
    const int i = _free_slot();
    if (i < 0) return;
    const TreeSpot& t = _trees[size_t(_rng.range_int(0, int(_trees.size()) - 1))];
    // The leaf starts 5 cm above the ground. _start leaves it falling, so the whirl state has to
    // be written after this call.
    _start(size_t(i), {x, _masks.ground_y(x, z) + 0.05f, z}, {vx, vy, vz}, t.species);
    if (whirl) _state[size_t(i)] = WHIRL;
}

void LeafFall::start_whirl(float x, float z) {
    if (_state.empty()) return;
    Whirlwind w;
    w.x = x;
    w.z = z;
    w.r = 0.9f + 0.5f * float(_rng.uniform());
    w.top = 1.8f + 1.5f * float(_rng.uniform());
    w.dur = 4.0f + 2.0f * float(_rng.uniform());
    _whirl = w;
    // At most a quarter of the slots join, so 100 slots give 25 leaves unless the fixed maximum is
    // lower.
    const int n = std::min(WHIRL_LEAVES_MAX, int(double(_state.size()) * 0.25));
    for (int k = 0; k < n; ++k) {
        // With no square root here, leaves gather toward the middle of the whirlwind.
        const float a = float(_rng.uniform()) * TAU, d = float(_rng.uniform()) * w.r;
        kick(w.x + std::cos(a) * d, w.z + std::sin(a) * d, 0.0f, 0.5f + float(_rng.uniform()), 0.0f,
             true);
    }
}

void LeafFall::_events(double dt, const LeafFrame& f) {
    _whirl_t -= dt;
    if (_whirl) {
        _whirl->t += float(dt);
        // The whirlwind stays on record for three seconds past its duration, and no new one can
        // begin by itself until it is gone.
        if (_whirl->t > _whirl->dur + 3.0f) _whirl.reset();
    }
    if (!_whirl && _whirl_t <= 0.0 &&
        (f.state == GameState::playing || f.state == GameState::menu)) {
        // Reset before a place is sought, so eight failed tries give up this turn and the next
        // comes 25 to 60 seconds later.
        _whirl_t = 25.0 + 35.0 * _rng.uniform();
        glm::vec3 c = f.camera;
        if (f.state == GameState::playing && f.player) c = f.player->pos;
        for (int tries = 0; tries < 8; ++tries) {
            // Candidates lie 5 to 14 m from the player, or from the camera in the menu.
            const float a = float(_rng.uniform()) * TAU, d = 5.0f + 9.0f * float(_rng.uniform());
            const float x = c.x + std::cos(a) * d, z = c.z + std::sin(a) * d;
            if (!LawnMasks::inside(x, z) || _masks.kind_at(x, z) == 2) continue;
            start_whirl(x, z);
            break;
        }
    }
    if (_whirl && _whirl->t < _whirl->dur) {
        _whirl->x += std::cos(0.7f * _whirl->t) * 0.6f * float(dt);
        _whirl->z += std::sin(0.5f * _whirl->t) * 0.6f * float(dt);
    }
    _kicks(dt, f);
}

// Throws up leaves around a player moving on foot. The kick timer runs down just in this state, so
// it pauses while driving or outside play.
void LeafFall::_kicks(double dt, const LeafFrame& f) {
    if (f.state != GameState::playing || !f.player || f.player->driving || f.player->dead) return;
    const LeafWalker& p = *f.player;
    _kick_t -= dt;
    if (p.hspeed < 2.2f || _kick_t > 0.0) return;
    // The player must be within 0.4 m of the ground's height, so a high jump or an upper floor
    // stirs nothing.
    if (std::abs(p.pos.y - _masks.ground_y(p.pos.x, p.pos.z)) > 0.4f) return;
    bool in_pile = false;
    for (const LeafPile& pile : _piles)
        in_pile |= std::hypot(p.pos.x - pile.x, p.pos.z - pile.z) < pile.r + 0.35f;
    // Outside a pile it takes a fast run over enough litter; inside one, 2.2 m/s will do.
    if (!in_pile && (_masks.litter_at(p.pos.x, p.pos.z) < 0.35f || p.hspeed < 4.0f)) return;
    _kick_t = in_pile ? 0.08 : 0.25;
    // Yaw 0 faces -z. Leaves take 40 percent of the speed forward, so 5 m/s gives 2 m/s, with up
    // to 0.75 m/s of scatter on each axis.
    const float fx = -std::sin(p.yaw), fz = -std::cos(p.yaw), sp = p.hspeed;
    const int n = in_pile ? 3 + _rng.range_int(0, 2) : 1;
    for (int k = 0; k < n; ++k) {
        const float x = p.pos.x + float(_rng.range(-0.2, 0.2)),
                    z = p.pos.z + float(_rng.range(-0.2, 0.2));
        const float vx = fx * sp * 0.4f + (float(_rng.uniform()) - 0.5f) * 1.5f;
        const float vy = 1.2f + float(_rng.uniform()) * (in_pile ? 1.8f : 0.8f);
        const float vz = fz * sp * 0.4f + (float(_rng.uniform()) - 0.5f) * 1.5f;
        kick(x, z, vx, vy, vz);
    }
    // The chance is drawn before the callback is tested, so having a sound or not doesn't alter
    // the random sequence.
    if (in_pile && _rng.chance(0.4) && _step_sound) _step_sound();
}

// On open lawn a leaf rests on the grass, 1 to 7 cm up by density; elsewhere 4 mm keeps it just
// clear of the ground. REST_TOP must stay above the highest result, 0.12 + 0.07 = 0.19 m.
float LeafFall::_rest_y(float x, float z) const {
    if (_masks.kind_at(x, z) == 0)
        return _masks.ground_y(x, z) + 0.01f + 0.06f * _masks.density(x, z);
    return _masks.ground_y(x, z) + 0.004f;
}

void LeafFall::_move(size_t i, double dt, const LeafFrame& f, float wx, float wz, float w) {
    const float fdt = float(dt);
    glm::vec3& v = _vel[i];
    if (_state[i] == FALL) {
        const float p = _phase[i] + 2.3f * float(_t[i]), sway = 0.9f * std::sin(p);
        // Velocity closes part of the gap to the swaying wind, 10 percent in a step of 0.05 s. The
        // cap at 1 stops a long step from overshooting.
        const float k = std::min(1.0f, 2.0f * fdt);
        v.x += (wx * w + std::cos(p / 2) * sway - v.x) * k;
        v.z += (wz * w + std::sin(p / 2) * sway - v.z) * k;
        const float term = -0.55f - 0.35f * std::abs(std::cos(p));
        // The sinking speed varies between 0.55 and 0.9 m/s with the sway. A rising leaf is slowed
        // more gently, which lets a kick carry it up.
        v.y += (term - v.y) * std::min(1.0f, (v.y > 0 ? 1.6f : 3.0f) * fdt);
        _rot[i] += _spin[i] * fdt;
    } else if (_whirl) {  // WHIRL with a live whirlwind
        const Whirlwind& ww = *_whirl;
        float dx = _pos[i].x - ww.x, dz = _pos[i].z - ww.z, d = std::hypot(dx, dz);
        // A leaf exactly at the centre would divide by zero below.
        if (d == 0.0f) d = 0.01f;
        // Leaves circle at 3.2 m/s while the pull steers them to the radius: one metre outside it
        // they move inward at 1.5 m/s, inside it they drift out.
        const float pull = 1.5f * (ww.r - d);
        v.x = 3.2f * (-dz / d) + pull * dx / d;
        v.z = 3.2f * (dx / d) + pull * dz / d;
        // A leaf climbs to the top, then sinks slowly until it is below it again, so it hovers
        // around that height.
        const float target = _pos[i].y < ww.top ? 1.2f : -0.3f;
        v.y += (target - v.y) * std::min(1.0f, 2.0f * fdt);
        _rot[i].x += 2.0f * _spin[i].x * fdt;
        _rot[i].z += 2.0f * _spin[i].z * fdt;
        if (ww.t > ww.dur) _state[i] = FALL;
    } else {
        _state[i] = FALL;  // the whirlwind is gone: this frame the leaf keeps its velocity
    }
    _pos[i] += v * fdt;
    // No resting height reaches REST_TOP, so a leaf above it has not landed: the masks are
    // read only near the ground.
    const float rest = _pos[i].y <= REST_TOP ? _rest_y(_pos[i].x, _pos[i].z) : REST_TOP;
    // Landing requires a leaf that isn't rising: a kicked one starts 5 cm up, which can be below
    // the 7 cm rest height of dense grass, and would otherwise land at once.
    if (_pos[i].y <= rest && v.y <= 0.0f) {
        _pos[i].y = rest;
        _state[i] = LAND;
        // The slot's time now counts how long the leaf has lain, against the life drawn on the
        // next line.
        _t[i] = 0.0;
        _life[i] = 6.0 + 8.0 * _rng.uniform();
        _rot[i].x = (float(_rng.uniform()) - 0.5f) * 0.5f;
        _rot[i].z = (float(_rng.uniform()) - 0.5f) * 0.5f;
    }
    // A leaf too far from the camera or far below the ground gives up its slot. It hides in this
    // same update and waits up to three seconds.
    if (std::hypot(_pos[i].x - f.camera.x, _pos[i].z - f.camera.z) > KEEP_RANGE ||
        _pos[i].y < -2.0f) {
        _state[i] = IDLE;
        _t[i] = -3.0 * _rng.uniform();
    }
}

void LeafFall::update(double dt, const LeafFrame& f) {
    if (_state.empty()) return;
    // A long frame is cut to the maximum step, so leaves don't leap through the ground or across
    // the lawn.
    dt = std::min(dt, MAX_DT);
    const double tau = f.wind_t;
    const float ang = 0.65f + 0.5f * std::sin(0.021f * float(tau));
    const float wx = std::cos(ang), wz = std::sin(ang);
    // Wind strength up to 0.7 leaves a light drift of 0.35 m/s; at 1.0 it is 0.35 + 2.2 * 0.3 =
    // 1.01 m/s.
    const float w = 0.35f + 2.2f * std::max(0.0f, float(f.wind_k) - 0.7f);
    _events(dt, f);
    for (size_t i = 0; i < _state.size(); ++i) {
        // One timer serves all states: the wait while idle, the sway while falling and the time
        // lain once landed. Each change of state must therefore set it anew where its meaning
        // changes.
        _t[i] += dt;
        if (_state[i] == IDLE && _t[i] > 0.0) _spawn_from_tree(i, f.camera);
        if (_state[i] == IDLE && _drawn[i] == 0.0f) continue;  // hidden already: only its timer
        if (_state[i] == FALL || _state[i] == WHIRL) _move(i, dt, f, wx, wz, w);
        float s = 0.0f;
        if (_state[i] == LAND || _state[i] == FALL || _state[i] == WHIRL) s = _scale[i];
        if (_state[i] == LAND) {
            const double left = _life[i] - _t[i];
            // During its last second a landed leaf shrinks to nothing: with 0.4 s left it is drawn
            // at 40 percent of its scale.
            if (left <= 0.0) {
                _state[i] = IDLE;
                _t[i] = -4.0 * _rng.uniform();
                s = 0.0f;
            } else if (left < 1.0) {
                s *= float(left);
            }
        }
        // Stored first, because _draw takes the scale from here.
        _drawn[i] = s;
        _draw(i);
    }
}

void LeafFall::_draw(size_t i) {
    if (!_world) return;
    const float s = _drawn[i];
    if (s <= 0.0f) {
        _world->set_instance_transform(_mm, int(i), collapsed());
        return;
    }
    const glm::vec3 r = _rot[i];
    // The mesh faces +z, so a landed leaf is tipped a quarter turn to face up; its small random
    // tilt stays on top of that.
    const float rx = r.x - (_state[i] == LAND ? engine::pi<float> / 2 : 0.0f);
    // The transforms apply to the leaf in reverse order: scale, roll, tilt, turn about the
    // vertical and finally the move. Translating last keeps the turns about the leaf's own centre.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _pos[i]);
    m = glm::rotate(m, r.y, glm::vec3(0, 1, 0));
    m = glm::rotate(m, rx, glm::vec3(1, 0, 0));
    m = glm::rotate(m, r.z, glm::vec3(0, 0, 1));
    _world->set_instance_transform(_mm, int(i), glm::scale(m, glm::vec3(s)));
}

engine::json LeafFall::dump() const {
    engine::json j = {{"slots", slot_count()}, {"fall", count(FALL)}, {"land", count(LAND)},
                      {"whirl", count(WHIRL)}, {"idle", count(IDLE)}, {"whirl_t", _whirl_t}};
    if (_whirl)
        j["whirlwind"] = {{"x", _whirl->x},     {"z", _whirl->z}, {"r", _whirl->r},
                          {"top", _whirl->top}, {"t", _whirl->t}, {"dur", _whirl->dur}};
    else
        j["whirlwind"] = nullptr;
    return j;
}

}  // namespace game
