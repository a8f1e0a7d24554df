#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/image.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "game/player/player_services.h"
#include "game/systems/sim_env.h"

namespace engine {
class StateDump;
}

namespace game {

// A door or window hole in a wall: u from the wall's origin, v from the flat's floor, metres.
struct WallOpening {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    bool contains(double u, double v) const { return u > u0 && u < u1 && v > v0 && v < v1; }
};

// One paintable wall: its frame, its image (64 pixels a metre, row 0 at the top), the mesh
// pieces around its openings and its coverage grid of 0.2 m cells.
struct PaintSurface {
    std::string id;
    glm::vec3 origin{0.0f};  // lower left corner seen from the room
    glm::vec3 u_dir{1, 0, 0};
    glm::vec3 normal{0, 0, 1};  // into the room
    double length = 0, height = 0;
    std::vector<WallOpening> openings;
    engine::render::CpuTextureRef tex;  // the wall image lives in tex->image
    engine::render::MaterialRef mat;
    struct Piece {
        double u0, u1, v0, v1;
    };
    std::vector<Piece> pieces;  // rectangles of the mesh, in wall space
    engine::render::MeshRef mesh;
    engine::render::MeshInstanceId mesh_id;
    int nu = 0, nv = 0;
    std::vector<int32_t> cells;  // row * nu + column; -1 unpainted, else a colour index
    std::vector<uint8_t> valid;  // 1: the cell counts
    bool changed = false;

    const engine::render::Image& img() const { return tex->image; }
    int valid_count() const;
};

// The hall's walls as paintable surfaces: the roller lays strokes of a colour, the day's rules
// read how much of the wall area carries the ordered colour and how much any other colour.
// A node named "Paint" (the hub's `paint`); the main scene builds the walls two fixed steps
// after start-up and calls `update` every fixed step. Draws into the environment's render
// world (none: nothing is drawn, the grids work the same).
class PaintSystem : public engine::Node, public PaintTarget {
public:
    static constexpr std::array<const char*, 4> ORDER_COLORS{"peach", "mint", "sky", "lemon"};
    static constexpr std::array<const char*, 2> WRONG_COLORS{"pink", "swamp"};
    static constexpr int PPM = 64;       // pixels per metre
    static constexpr double CELL = 0.2;  // metres
    static constexpr double PLANE_TOL = 0.12;
    static constexpr double UPLOAD_GAP = 0.05;  // seconds between texture uploads

    struct SurfaceOptions {
        std::string id;
        glm::vec3 origin{0.0f};
        glm::vec3 u_dir{1, 0, 0};
        glm::vec3 normal{0, 0, 1};
        double length = 1, height = 1;
        std::vector<WallOpening> openings;
        bool carpet_mark = false;
    };
    struct WallHit {
        PaintSurface* s = nullptr;
        double u = 0, v = 0;
    };

    explicit PaintSystem(SimEnv env);
    ~PaintSystem() override;

    // The four walls of the hall, once (a second call does nothing).
    void build_hall();
    // Builds one wall and appends it. Sizes below one cell are raised to one cell.
    PaintSurface& add_surface(const SurfaceOptions& o);

    // The first wall whose plane lies within 0.12 m of the point, facing the given normal
    // (zero: any), with the point inside it and outside its openings; none otherwise.
    std::optional<WallHit> surface_at(const glm::vec3& point,
                                      const glm::vec3& normal = glm::vec3(0.0f));
    // One roller mark; false when no wall is there (or the input is not finite). `amount`
    // is clamped to 0..1. An unknown colour paints white and leaves the cells as they were.
    bool stroke(const glm::vec3& point, const glm::vec3& normal, const std::string& color_id,
                double amount = 1.0) override;

    // Fractions of the valid cells of every wall: of that colour, and painted any other one.
    double coverage(const std::string& color_id) const;
    double wrong_coverage(const std::string& color_id) const;
    int valid_cells() const;

    // Uploads the changed images at most every 0.05 s.
    void update(double dt);

    bool is_built() const { return _built; }
    const std::vector<PaintSurface>& surfaces() const { return _surfaces; }
    // "coverage" and "wrong" of the ordered colour, "valid" and "painted" cells, per wall.
    engine::json dump_state(const std::string& ordered, const std::string& wrong) const;
    // Registers the "paint" section with the hub's paint order.
    void add_dump_section(engine::StateDump& dump);

private:
    void _paint_wallpaper(engine::render::Image& img, bool carpet_mark);
    void _build_mesh(PaintSurface& s);

    SimEnv _env;
    std::vector<PaintSurface> _surfaces;
    double _clock = 0.0;
    bool _built = false;
};

}  // namespace game
