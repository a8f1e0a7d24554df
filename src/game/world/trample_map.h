#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace game {

// A circle that bends the grass this frame: the player (class 0) or a person of the yard (1).
struct Pusher {
    float x = 0.0f, z = 0.0f;
    float radius = 0.01f;
    float strength = 0.0f;
    int cls = 1;
};

// Footprints on the lawn: a grid of 0.25 m cells over the lawn rectangle, each with an amount
// (0 untouched .. 1) and the direction the blades lean; stamps only deepen it, every cell fades
// to nothing in 8 s, and the grid goes to the grass as a 368 x 276 texture (R amount, G and B
// the direction as 128 + 127 d, linear, clamped, no colour space), re-sent at most 12 times a
// second. Only cells that are pressed are ever visited after set-up.
class TrampleMap {
public:
    static constexpr float CELL = 0.25f;
    static constexpr int COLS = 368, ROWS = 276;
    static constexpr float DECAY_S = 8.0f;
    static constexpr double UPLOAD_S = 1.0 / 12.0;
    static constexpr int SLOTS = 6;

    TrampleMap();

    // Presses a circle of radius r (metres) with strength k; (mx, mz) a direction of motion
    // (unit or zero). Cells outside the grid are skipped, so a stamp beyond the border only
    // touches the cells inside it.
    void stamp(float x, float z, float r, float k, float mx = 0.0f, float mz = 0.0f);
    // The frame's decay, then the upload when due.
    void step(double dt);

    // The six pushers for the grass, in order: the candidates by class, then by distance from
    // the camera; empty slots are (0, 0, 0.01, 0).
    static std::array<Pusher, SLOTS> choose(std::vector<Pusher> candidates,
                                            const glm::vec2& camera);

    float amount(int i, int j) const { return _amt[_index(i, j)]; }
    glm::vec2 dir(int i, int j) const { return _dir[_index(i, j)]; }
    size_t active_count() const { return _active.size(); }
    float largest() const;
    int uploads() const { return _uploads; }
    const engine::render::CpuTextureRef& texture() const { return _tex; }

private:
    static size_t _index(int i, int j) { return size_t(j) * COLS + size_t(i); }
    void _write(size_t cell);

    std::vector<float> _amt;
    std::vector<glm::vec2> _dir;
    std::vector<size_t> _active;   // cells above 0, in the order they were pressed
    std::vector<char> _is_active;  // per cell
    std::vector<size_t> _last_active;
    engine::render::CpuTextureRef _tex;
    bool _dirty = false;
    double _since_upload = 0.0;
    int _uploads = 0;
};

}  // namespace game
