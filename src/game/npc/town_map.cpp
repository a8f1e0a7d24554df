/*
 * Turns the yard's obstacle rectangles into a grid of blocked cells and answers walking, pushing,
 * sweeping and ground-height queries. The rectangles are kept beside the grid: walkability and
 * path search read the grid, while push_out and sweep_hit measure against the rectangles
 * themselves. A path request moves both ends to free points, tries the straight line, then runs A*
 * over the cells and shortens the result with line tests. The search arrays stay allocated between
 * requests and are told apart by a search number, so build has to come first and two searches
 * cannot overlap.
 */
#include "game/npc/town_map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/io/files.h"

namespace game {

namespace {

struct Dir {
    int dc, dr;
    double cost;
};
// Costs count cells, not metres, the same unit as the distance estimate in find_path. Mixing units
// here would skew the search.
constexpr Dir DIRS[8] = {{1, 0, 1.0},         {-1, 0, 1.0},        {0, 1, 1.0},
                         {0, -1, 1.0},        {1, 1, 1.41421356},  {1, -1, 1.41421356},
                         {-1, 1, 1.41421356}, {-1, -1, 1.41421356}};

// Bench centres (x, z) and the yaw each faces.
constexpr double BENCHES[6][3] = {{-3.2, -16.6, 0.0},
                                  {3.6, -16.6, 0.0},
                                  {-12.0, 1.5, engine::pi<double> / 2},
                                  {-12.0, 8.5, engine::pi<double> / 2},
                                  {-20.0, 13.2, engine::pi<double>},
                                  {8.0, 6.0, -engine::pi<double> / 2}};

// Clamping the point to the rectangle gives the rectangle's closest point, so a point inside
// yields 0. For a rectangle from (0, 0) to (2, 2), the point (3, 3) clamps to (2, 2) and gives 1 +
// 1 = 2.
double rect_dist2(const TownMap::Rect& o, double x, double z) {
    double cx = std::clamp(x, o.x0, o.x1), cz = std::clamp(z, o.z0, o.z1);
    return (x - cx) * (x - cx) + (z - cz) * (z - cz);
}

}  // namespace

// True means that this call built the map, not that obstacles were loaded: a missing or invalid
// file also ends in a built map. Since build fills the grid in every case, a later call returns
// false without reading the file.
bool TownMap::init(const engine::Files& files) {
    if (is_built()) return false;
    std::optional<std::string> text = files.read_game_file(PATH);
    if (!text || text->empty()) {
        build(engine::json::array());
        return true;
    }
    std::optional<engine::json> doc = engine::parse_json(*text);
    if (!doc) {
        log_warn("town", "'%s' is not valid JSON: the yard has no obstacles", PATH);
        build(engine::json::array());
        return true;
    }
    build(*doc);
    return true;
}

void TownMap::build(const engine::json& obstacles) {
    const size_t n = size_t(W) * size_t(H);
    _grid.assign(n, 0);
    _g.assign(n, 0.0f);
    _came.assign(n, -1);
    _stamp.assign(n, 0);
    _closed.assign(n, 0);
    // find_path increments this before use, so the first search after a build is number 2 and no
    // cell stamped 0 looks visited.
    _search = 1;
    _rects.clear();
    _heap_key.clear();
    _heap_cell.clear();
    _heap_key.reserve(4096);
    _heap_cell.reserve(4096);

    if (!obstacles.is_array()) {
        log_warn("town", "the yard's obstacles are not an array: the yard has none");
    } else {
        for (size_t i = 0; i < obstacles.size(); ++i) {
            const engine::json& e = obstacles[i];
            bool ok = e.is_array() && e.size() == 5;
            double v[5] = {};
            for (size_t k = 0; ok && k < 5; ++k) {
                ok = e[k].is_number() && std::isfinite(e[k].get<double>());
                if (ok) v[k] = e[k].get<double>();
            }
            // Equal edges are allowed. Reversed ones must go, because std::clamp in rect_dist2 and
            // push_out requires its lower bound not to exceed the upper.
            if (ok && (v[0] > v[2] || v[1] > v[3])) ok = false;
            if (!ok) {
                log_warn("town", "yard obstacle %zu is not [x0, z0, x1, z1, top]: skipped", i);
                continue;
            }
            _rects.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
    }

    const double r2 = INFLATE * INFLATE;
    for (const Rect& o : _rects) {
        // The cells whose index range covers the grown rectangle, clamped to the grid; far
        // rectangles (the building's other sides) clamp to nothing.
        double fc0 = std::floor((o.x0 - INFLATE - X0) / CELL);
        double fc1 = std::floor((o.x1 + INFLATE - X0) / CELL);
        double fr0 = std::floor((o.z0 - INFLATE - Z0) / CELL);
        double fr1 = std::floor((o.z1 + INFLATE - Z0) / CELL);
        // Compared as doubles before the casts below, since converting a value outside int's range
        // is undefined.
        if (fc1 < 0 || fr1 < 0 || fc0 > W - 1 || fr0 > H - 1) continue;
        int c0 = int(std::max(0.0, fc0)), c1 = int(std::min(double(W - 1), fc1));
        int r0 = int(std::max(0.0, fr0)), r1 = int(std::min(double(H - 1), fr1));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                glm::dvec2 p = _centre(r * W + c);
                // Measuring from the cell centre rounds the corners of the grown rectangle. A
                // centre 0.3 m past a corner on both axes is about 0.42 m away, more than INFLATE,
                // and stays free.
                if (rect_dist2(o, p.x, p.y) < r2) _grid[size_t(r * W + c)] = 1;
            }
    }
    // The outermost ring is blocked whatever the obstacles are, so walkers keep off the edge
    // cells.
    for (int c = 0; c < W; ++c) _grid[size_t(c)] = _grid[size_t((H - 1) * W + c)] = 1;
    for (int r = 0; r < H; ++r) _grid[size_t(r * W)] = _grid[size_t(r * W + W - 1)] = 1;
}

// Leaves col and row untouched on failure, so callers must check the result. The point (0, 0)
// gives 31.7 / 0.4 = 79.25 and 17.9 / 0.4 = 44.75, so column 79 and row 44.
bool TownMap::_cell_of(double x, double z, int& col, int& row) {
    if (!std::isfinite(x) || !std::isfinite(z)) return false;
    double fc = std::floor((x - X0) / CELL), fr = std::floor((z - Z0) / CELL);
    if (fc < 0 || fc >= W || fr < 0 || fr >= H) return false;
    col = int(fc);
    row = int(fr);
    return true;
}

// Cells are numbered row by row: index 7075 is row 44, column 79, whose centre is about (0.1,
// -0.1).
glm::dvec2 TownMap::_centre(int idx) {
    int col = idx % W, row = idx / W;
    return {X0 + (col + 0.5) * CELL, Z0 + (row + 0.5) * CELL};
}

bool TownMap::blocked_cell(int col, int row) const {
    if (col < 0 || col >= W || row < 0 || row >= H || _grid.empty()) return true;
    return _grid[size_t(row * W + col)] != 0;
}

// A disc packs its centre's z into d.y and its radius into d.z. A point exactly on the rim is
// outside.
bool TownMap::_in_discs(double x, double z, const Discs* extra) const {
    if (!extra) return false;
    for (const glm::dvec3& d : *extra) {
        double dx = x - d.x, dz = z - d.y;
        if (dx * dx + dz * dz < d.z * d.z) return true;
    }
    return false;
}

bool TownMap::walkable(double x, double z, const Discs* extra) const {
    int c, r;
    if (!_cell_of(x, z, c, r) || blocked_cell(c, r)) return false;
    return !_in_discs(x, z, extra);
}

// Rings grow by 0.2 m and each is tried at 16 angles starting from +x, so the answer is repeatable
// but may be up to a ring step farther than the true nearest point. The final (0, 0) is returned
// without a test.
glm::dvec2 TownMap::nearest_free(double x, double z, const Discs* extra) const {
    if (walkable(x, z, extra)) return {x, z};
    for (int i = 0; i < 28; ++i) {
        double rad = 0.4 + 0.2 * i;
        for (int k = 0; k < 16; ++k) {
            double th = engine::pi<double> * 2.0 * k / 16.0;
            double px = x + std::cos(th) * rad, pz = z + std::sin(th) * rad;
            if (walkable(px, pz, extra)) return {px, pz};
        }
    }
    return {0.0, 0.0};
}

bool TownMap::line_free(const glm::dvec2& a, const glm::dvec2& b, const Discs* extra) const {
    double len = glm::length(b - a);
    // At least one sample is taken, so a zero-length segment still tests b. A length of 0.5 gives
    // 3 samples, at 1/3, 2/3 and the end.
    int n = std::max(1, int(std::ceil(len / 0.2)));
    if (!std::isfinite(len)) return false;
    for (int k = 1; k <= n; ++k) {
        glm::dvec2 p = a + (b - a) * (double(k) / n);
        if (!walkable(p.x, p.y, extra)) return false;
    }
    return true;
}

// The heap is two parallel arrays, so every swap has to be made in both or keys would drift from
// their cells.
void TownMap::_heap_push(double key, int32_t cell) {
    _heap_key.push_back(key);
    _heap_cell.push_back(cell);
    size_t i = _heap_key.size() - 1;
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        if (!(_heap_key[parent] > _heap_key[i])) break;  // an equal parent stops it
        std::swap(_heap_key[parent], _heap_key[i]);
        std::swap(_heap_cell[parent], _heap_cell[i]);
        i = parent;
    }
}

// The heap must not be empty. The last entry replaces the root and sinks until neither child has a
// smaller key; with one entry, the heap is simply left empty.
int32_t TownMap::_heap_pop() {
    int32_t top = _heap_cell[0];
    _heap_key[0] = _heap_key.back();
    _heap_cell[0] = _heap_cell.back();
    _heap_key.pop_back();
    _heap_cell.pop_back();
    size_t n = _heap_key.size(), i = 0;
    for (;;) {
        size_t l = 2 * i + 1, r = l + 1, best = i;
        if (l >= n) break;
        // The child of least key; on equal children the left one.
        size_t child = (r < n && _heap_key[r] < _heap_key[l]) ? r : l;
        if (_heap_key[child] < _heap_key[i]) best = child;
        if (best == i) break;
        std::swap(_heap_key[best], _heap_key[i]);
        std::swap(_heap_cell[best], _heap_cell[i]);
        i = best;
    }
    return top;
}

std::optional<TownMap::Path> TownMap::find_path(const glm::dvec2& a, const glm::dvec2& b,
                                                const Discs* extra) {
    if (!is_built()) return std::nullopt;
    const glm::dvec2 s = nearest_free(a.x, a.y, extra), g = nearest_free(b.x, b.y, extra);
    // A clear straight line skips the search; the one point returned is the adjusted goal.
    if (line_free(s, g, extra)) return Path{g};

    int sc, sr, gc, gr;
    if (!_cell_of(s.x, s.y, sc, sr) || !_cell_of(g.x, g.y, gc, gr)) return std::nullopt;
    const int32_t start = sr * W + sc, goal = gr * W + gc;
    const int32_t search = ++_search;
    _heap_key.clear();
    _heap_cell.clear();
    _g[size_t(start)] = 0.0f;
    _came[size_t(start)] = -1;
    _stamp[size_t(start)] = search;
    _heap_push(0.0, start);

    bool found = false;
    int pops = 0;
    while (!_heap_key.empty() && pops < MAX_POPS) {
        const int32_t cur = _heap_pop();
        ++pops;
        // A cell is pushed again whenever a cheaper way to it is found, so older entries remain in
        // the heap. The first pop closes the cell and later ones are dropped here, though they
        // still count towards MAX_POPS.
        if (_closed[size_t(cur)] == search) continue;
        _closed[size_t(cur)] = search;
        if (cur == goal) {
            found = true;
            break;
        }
        const int cc = cur % W, cr = cur / W;
        for (const Dir& d : DIRS) {
            const int nc = cc + d.dc, nr = cr + d.dr;
            if (nc < 0 || nc >= W || nr < 0 || nr >= H) continue;
            const int32_t nb = nr * W + nc;
            if (_grid[size_t(nb)] || _closed[size_t(nb)] == search) continue;
            // A diagonal step needs both side cells free, or a walker would cut across an
            // obstacle's corner.
            if (d.dc != 0 && d.dr != 0 &&
                (blocked_cell(cc + d.dc, cr) || blocked_cell(cc, cr + d.dr)))
                continue;
            if (extra) {
                glm::dvec2 p = _centre(nb);
                if (_in_discs(p.x, p.y, extra)) continue;
            }
            const double tentative = double(_g[size_t(cur)]) + d.cost;
            // An old stamp means that _g and _came hold a previous search's values, so the cell
            // counts as unvisited. This saves clearing the arrays for each search.
            if (_stamp[size_t(nb)] != search || tentative < double(_g[size_t(nb)])) {
                _g[size_t(nb)] = float(tentative);
                _came[size_t(nb)] = cur;
                _stamp[size_t(nb)] = search;
                const double hx = nc - gc, hz = nr - gr;
                // The slight excess over the straight distance makes the search prefer cells
                // nearer the goal among nearly equal routes.
                _heap_push(tentative + 1.001 * std::sqrt(hx * hx + hz * hz), nb);
            }
        }
    }
    if (!found) return std::nullopt;

    Path cells;
    // Walks back from the goal, leaving the start out. When both ends share a cell, nothing is
    // collected.
    for (int32_t c = goal; c != -1 && c != start; c = _came[size_t(c)]) cells.push_back(_centre(c));
    std::reverse(cells.begin(), cells.end());
    // The last cell's centre gives way to the exact goal point.
    if (!cells.empty()) cells.back() = g;

    Path out;
    glm::dvec2 anchor = s;
    size_t k = 0;
    while (k < cells.size()) {
        // Finds the farthest cell visible from the anchor. If none passes the line test, the next
        // cell is taken untested, which guarantees progress. With cells 0 to 5 and cell 3 the
        // farthest visible, 3 is output and the scan resumes at 4.
        size_t m = k;
        for (size_t j = cells.size() - 1; j > k; --j)
            if (line_free(anchor, cells[j], extra)) {
                m = j;
                break;
            }
        out.push_back(cells[m]);
        anchor = cells[m];
        k = m + 1;
    }
    return out;
}

// Rectangles are handled once, in list order, each starting from the point as already moved.
glm::dvec3 TownMap::push_out(glm::dvec3 p, double r) const {
    for (const Rect& o : _rects) {
        if (p.y > o.top + 0.05) continue;
        double cx = std::clamp(p.x, o.x0, o.x1), cz = std::clamp(p.z, o.z0, o.z1);
        double dx = p.x - cx, dz = p.z - cz, d2 = dx * dx + dz * dz;
        if (d2 >= r * r) continue;
        // Nearly zero distance gives no usable direction, so such points take the side-based exit
        // below.
        if (d2 > 1e-8) {
            double d = std::sqrt(d2);
            p.x = cx + dx / d * r;
            p.z = cz + dz / d * r;
            continue;
        }
        // Inside: across the nearest side; left, right, near, far on ties.
        double dl = p.x - o.x0, dr = o.x1 - p.x, dn = p.z - o.z0, df = o.z1 - p.z;
        // In a rectangle from (0, 0) to (2, 2), the point (0.2, 1) is nearest the left side, so
        // with r = 0.3 its x becomes -0.3.
        double least = std::min(std::min(dl, dr), std::min(dn, df));
        if (dl == least)
            p.x = o.x0 - r;
        else if (dr == least)
            p.x = o.x1 + r;
        else if (dn == least)
            p.z = o.z0 - r;
        else
            p.z = o.z1 + r;
    }
    p.x = std::clamp(p.x, X0 + r, X1 - r);
    p.z = std::clamp(p.z, Z0 + r, Z1 - r);
    return p;
}

double TownMap::sweep_hit(const glm::dvec2& a, const glm::dvec2& b, double y, double r) const {
    double len = glm::length(b - a);
    if (!std::isfinite(len)) return 0.0;
    int n = std::max(1, int(std::ceil(len / 0.1)));
    for (int k = 1; k <= n; ++k) {
        glm::dvec2 p = a + (b - a) * (double(k) / n);
        bool stop = p.x < X0 || p.x > X1 || p.y < Z0 || p.y > Z1;
        // Over the truck's bed and above 0.85 m, rectangles are ignored, so a body can move there.
        if (!stop && !(in_bed(p.x, p.y) && y > BED.y - 0.1)) {
            for (const Rect& o : _rects)
                if (y < o.top && p.x > o.x0 - r && p.x < o.x1 + r && p.y > o.z0 - r &&
                    p.y < o.z1 + r) {
                    stop = true;
                    break;
                }
        }
        // Returns the last free sample, not the contact itself: a 1 m move has 10 samples, and a
        // stop at the fourth gives 0.3. A stop at the first gives 0.
        if (stop) return double(k - 1) / n;
    }
    return 1.0;
}

// from_y decides whether a body is on a surface or beneath it, with 0.3 m of tolerance. Halfway
// along the ramp, at z = -12.75, the height is 0.475, and a body at 0.175 or lower gets the ground
// instead.
double TownMap::ground_at(double x, double z, double from_y) const {
    if (in_bed(x, z) && from_y > BED.y - 0.3) return BED.y;
    if (x > RAMP.x0 && x < RAMP.x1 && z > RAMP.z0 && z < RAMP.z1) {
        double h = RAMP.y * (z - RAMP.z0) / (RAMP.z1 - RAMP.z0);
        if (from_y > h - 0.3) return h;
    }
    return 0.0;
}

bool TownMap::in_bed(double x, double z) {
    return x > BED.x0 && x < BED.x1 && z > BED.z0 && z < BED.z1;
}

// Reaches past the yard by 2 m in x and 1 m in z.
bool TownMap::in_yard(const glm::dvec3& p) {
    return p.x > X0 - 2 && p.x < X1 + 2 && p.z > Z0 - 1 && p.z < Z1 + 1 && p.y > -1 && p.y < 3.5;
}

glm::dvec3 TownMap::bench(int bi) {
    bi = std::clamp(bi, 0, BENCH_COUNT - 1);
    return {BENCHES[bi][0], BENCHES[bi][1], BENCHES[bi][2]};
}

// b.z is the yaw, not a height; f points where the bench faces and q along it. Bench 0 has yaw 0,
// so slot 0 sits at (-3.65, -16.58) and is approached from (-3.65, -15.75).
BenchSeat TownMap::bench_seat(int bi, int slot) {
    glm::dvec3 b = bench(bi);
    double ry = b.z;
    glm::dvec2 c(b.x, b.y), f(std::sin(ry), std::cos(ry)), q(std::cos(ry), -std::sin(ry));
    double s = slot != 0 ? 0.45 : -0.45;
    return {c + q * s + f * 0.02, c + q * s + f * 0.85, ry};
}

}  // namespace game
