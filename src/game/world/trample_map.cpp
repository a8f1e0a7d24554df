/*
 * Keeps a grid of how far the lawn is pressed down and in which direction, and copies it to a
 * texture. `stamp` presses cells, `step` lets them recover and uploads at limited intervals. Only
 * cells on the active list are visited, so the cost follows the trampled area and not the grid
 * size.
 */
#include "game/world/trample_map.h"

#include <algorithm>
#include <cmath>

#include "game/world/lawn_masks.h"

namespace game {

namespace {
// Amount 0, with 128 standing for a zero direction component.
constexpr glm::u8vec4 UNTOUCHED{0, 128, 128, 0};
}

TrampleMap::TrampleMap()
    : _amt(size_t(COLS) * ROWS, 0.0f),
      _dir(size_t(COLS) * ROWS, glm::vec2(0.0f)),
      _is_active(size_t(COLS) * ROWS, 0),
      _tex(std::make_shared<engine::render::CpuTexture>()) {
    _tex->image = engine::render::Image::filled(COLS, ROWS, UNTOUCHED);
    _tex->filter_linear = true;
    _tex->mipmaps = false;
    _tex->repeat = false;
    _tex->srgb = false;
}

void TrampleMap::stamp(float x, float z, float r, float k, float mx, float mz) {
    if (!(r > 0.0f) || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(k)) return;
    const float ci = (x - LawnMasks::X0) / CELL, cj = (z - LawnMasks::Z0) / CELL, rr = r / CELL;
    // Clamped in floats first: a stamp far away must not overflow the int conversion.
    auto clampf = [](float v, int hi) { return int(std::clamp(v, -1.0f, float(hi) + 1.0f)); };
    const int i0 = std::max(0, clampf(std::floor(ci - rr), COLS));
    const int i1 = std::min(COLS - 1, clampf(std::ceil(ci + rr), COLS));
    const int j0 = std::max(0, clampf(std::floor(cj - rr), ROWS));
    const int j1 = std::min(ROWS - 1, clampf(std::ceil(cj + rr), ROWS));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const float dx = float(i) + 0.5f - ci, dz = float(j) + 0.5f - cj;
            const float d = std::sqrt(dx * dx + dz * dz) / rr;
            if (d > 1.0f) continue;
            // Full strength k at the centre, falling to 0.4 k at the rim.
            const float a = k * (1.0f - 0.6f * d * d);
            const size_t c = _index(i, j);
            // The stronger press wins, so overlapping stamps do not add up. Untouched cells hold
            // 0, so a stamp with k of 0 or less changes nothing.
            if (a <= _amt[c]) continue;
            _amt[c] = a;
            // Blends the push outward from the centre with the given movement; the 0.001 avoids
            // dividing by zero at the centre.
            glm::vec2 sum = 0.6f * glm::vec2(dx, dz) / (d * rr + 0.001f) + 0.8f * glm::vec2(mx, mz);
            const float len = glm::length(sum);
            _dir[c] = len > 0.0f ? sum / len : glm::vec2(0.0f);
            if (!_is_active[c]) {
                _is_active[c] = 1;
                _active.push_back(c);
            }
            _dirty = true;
        }
}

void TrampleMap::step(double dt) {
    if (!_active.empty()) {
        // An amount of 1 fades out in DECAY_S seconds.
        const float loss = float(dt) / DECAY_S;
        size_t keep = 0;
        for (size_t c : _active) {
            _amt[c] -= loss;
            if (_amt[c] <= 0.0f) {
                _amt[c] = 0.0f;
                _is_active[c] = 0;
            } else {
                // Compacts the list in place; `keep` cannot overtake the cell being read.
                _active[keep++] = c;
            }
        }
        _active.resize(keep);
        _dirty = true;
    }
    _since_upload += dt;
    // A change that comes too early stays marked dirty and goes out with a later step.
    if (!_dirty || _since_upload <= UPLOAD_S) return;
    _since_upload = 0.0;
    _dirty = false;
    // Cells that recovered since the last upload are no longer in `_active`, so their old pixels
    // are reset here, before `_last_active` is replaced.
    for (size_t c : _last_active)
        if (!_is_active[c]) _tex->image.set_pixel(int(c % COLS), int(c / COLS), UNTOUCHED);
    for (size_t c : _active) _write(c);
    _last_active = _active;
    _tex->touch();
    ++_uploads;
}

void TrampleMap::_write(size_t c) {
    const glm::vec2 d = _dir[c];
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    // Directions map -1, 0 and 1 to 1, 128 and 255. Amounts above 1 are capped only in the pixel,
    // so the stored value still takes longer to fade.
    _tex->image.set_pixel(int(c % COLS), int(c / COLS),
                          {b(std::min(_amt[c], 1.0f) * 255.0f), b(128.0f + 127.0f * d.x),
                           b(128.0f + 127.0f * d.y), 0});
}

float TrampleMap::largest() const {
    float m = 0.0f;
    for (size_t c : _active) m = std::max(m, _amt[c]);
    return m;
}

std::array<Pusher, TrampleMap::SLOTS> TrampleMap::choose(std::vector<Pusher> candidates,
                                                         const glm::vec2& camera) {
    // Lower `cls` comes first, then the nearer to the camera; ties keep the caller's order. Slots
    // left over hold a default `Pusher`.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Pusher& a, const Pusher& b) {
        if (a.cls != b.cls) return a.cls < b.cls;
        return glm::length(glm::vec2(a.x, a.z) - camera) <
               glm::length(glm::vec2(b.x, b.z) - camera);
    });
    std::array<Pusher, SLOTS> out{};
    for (size_t i = 0; i < out.size() && i < candidates.size(); ++i) out[i] = candidates[i];
    return out;
}

}  // namespace game
