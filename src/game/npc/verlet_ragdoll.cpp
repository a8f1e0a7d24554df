/*
 * Simulates a falling body as eleven linked points. Each point keeps its present place in p and
 * its previous one in q, and the gap between them is its velocity, so moving one without the other
 * changes the motion. The constructor sets both to the rest pose, kick gives speed by moving q,
 * and step integrates, corrects distances and floor, and measures the motion left for settled. One
 * step is always 1/60 s, so the caller has to match its calls to the time that passes.
 */
#include "game/npc/verlet_ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace game {

namespace {

struct Rest {
    glm::dvec3 at;
    double r;
};

// Indexed by Point, so the order must follow the enum. Left is +x and front is +z; r is the height
// at which a point's centre rests on the ground.
constexpr Rest REST[VerletRagdoll::COUNT] = {
    {{0, 0.96, 0}, 0.12},        {{0, 1.34, 0}, 0.13},        {{0, 1.6, 0.01}, 0.11},
    {{0.2, 1.43, -0.02}, 0.08},  {{-0.2, 1.43, -0.02}, 0.08}, {{0.11, 0.91, 0}, 0.09},
    {{-0.11, 0.91, 0}, 0.09},    {{0.25, 0.9, 0.02}, 0.04},   {{-0.25, 0.9, 0.02}, 0.04},
    {{0.11, 0.04, -0.02}, 0.05}, {{-0.11, 0.04, -0.02}, 0.05}};

using V = VerletRagdoll;
// The three groups hold each of the eleven points exactly once, so a first kick can set the body
// part by part without overlap.
constexpr int UPPER[] = {V::CHEST, V::HEAD, V::L_SH, V::R_SH, V::L_HAND, V::R_HAND};
constexpr int LOWER[] = {V::PELVIS, V::L_HIP, V::R_HIP};
constexpr int FEET[] = {V::L_FOOT, V::R_FOOT};

double rest_dist(int a, int b) {
    return glm::length(REST[a].at - REST[b].at);
}

}  // namespace

double VerletRagdoll::radius(int point) {
    return point >= 0 && point < COUNT ? REST[point].r : 0.0;
}

const std::vector<VerletRagdoll::Constraint>& VerletRagdoll::constraints() {
    static const std::vector<Constraint> cons = [] {
        std::vector<Constraint> c;
        const int torso[] = {PELVIS, CHEST, L_SH, R_SH, L_HIP, R_HIP};
        // All 15 pairs get equal bounds, which makes the torso rigid.
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j) {
                const double d = rest_dist(torso[i], torso[j]);
                c.push_back({torso[i], torso[j], d, d});
            }
        const double ch = rest_dist(CHEST, HEAD);
        c.push_back({CHEST, HEAD, 0.95 * ch, 1.03 * ch});
        for (int sh : {L_SH, R_SH}) {
            const double d = rest_dist(sh, HEAD);
            c.push_back({sh, HEAD, 0.85 * d, 1.12 * d});
        }
        c.push_back({PELVIS, HEAD, 0.55, 0.7});
        // Limbs have no elbow or knee: the lower bound lets them fold, the upper one stops them at
        // full reach. At rest a hand is 0.534 m from its shoulder, just under 0.54.
        c.push_back({L_SH, L_HAND, 0.2, 0.54});
        c.push_back({R_SH, R_HAND, 0.2, 0.54});
        c.push_back({L_HIP, L_FOOT, 0.4, 0.87});
        c.push_back({R_HIP, R_FOOT, 0.4, 0.87});
        c.push_back({L_FOOT, R_FOOT, 0.14, 1.1});
        c.push_back({L_HAND, R_HAND, 0.14, 1.6});
        // An upper bound of 9 m is far beyond the body's reach, so these links only push, keeping
        // feet and hands out of the trunk.
        for (int f : {L_FOOT, R_FOOT}) {
            c.push_back({f, CHEST, 0.6, 9.0});
            c.push_back({f, HEAD, 0.8, 9.0});
        }
        for (int h : {L_HAND, R_HAND}) {
            c.push_back({h, PELVIS, 0.12, 9.0});
            c.push_back({h, CHEST, 0.13, 9.0});
        }
        return c;
    }();
    return cons;
}

VerletRagdoll::VerletRagdoll(const glm::dvec3& pos, double yaw, std::string fall_type)
    : ty(std::move(fall_type)), ground(pos.y) {
    // Turned by yaw + pi, so that the body faces (-sin yaw, -cos yaw).
    const double a = yaw + engine::pi<double>;
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < COUNT; ++i) {
        const glm::dvec3& r = REST[i].at;
        p[size_t(i)] = pos + glm::dvec3(r.x * c + r.z * s, r.y, -r.x * s + r.z * c);
        q[size_t(i)] = p[size_t(i)];
    }
}

// A first kick replaces the velocity of every point, also of those its branch leaves at zero. The
// generator is drawn from only for a missing or short direction and for the twist, so the number
// of draws depends on the options.
void VerletRagdoll::kick(const Kick& k, engine::Rng& rng, bool first) {
    const std::string type = k.ty.empty() ? ty : k.ty;
    glm::dvec2 d;
    if (k.dir && glm::length(*k.dir) >= 0.2) {
        d = glm::normalize(*k.dir);
    } else {
        const double a = rng.range(0.0, 2.0 * engine::pi<double>);
        d = {std::cos(a), std::sin(a)};
    }
    const double kb = std::clamp(k.kb, 0.0, 9.0), up = std::clamp(k.up, 0.0, 3.0);
    std::array<glm::dvec3, COUNT> v{};
    if (!first) {
        const int struck = k.zone == "head" ? HEAD : CHEST;
        // The struck point is in UPPER too and gets both shares: with kb 3 it gains 2.4 + 0.75 =
        // 3.15 m/s along d, the other upper points 0.75.
        v[size_t(struck)] += glm::dvec3(d.x * kb * 0.8, up * 0.5 + 0.6, d.y * kb * 0.8);
        for (int i : UPPER) v[size_t(i)] += glm::dvec3(d.x * kb * 0.25, 0.2, d.y * kb * 0.25);
    } else if (type == "slip") {
        const double sp = std::clamp(k.speed, 2.0, 9.0);
        // The feet run ahead of the upper body, which tips it over backwards. At speed 4 the feet
        // get 5 m/s, the hips 3 and the upper points 4 * 0.2 - 0.8 = 0.
        for (int i : FEET) v[size_t(i)] = {d.x * sp * 1.25, 2.3, d.y * sp * 1.25};
        for (int i : LOWER) v[size_t(i)] = {d.x * sp * 0.75, 0.9, d.y * sp * 0.75};
        for (int i : UPPER) v[size_t(i)] = {d.x * (sp * 0.2 - 0.8), 0, d.y * (sp * 0.2 - 0.8)};
    } else if (type == "fall") {
        for (int i : UPPER) v[size_t(i)] = {1.8 * d.x, -0.5, 1.8 * d.y};
        for (int i : LOWER) v[size_t(i)] = {0.6 * d.x, -1.2, 0.6 * d.y};
    } else {
        // A weak blow still topples: kb 1 counts as 2.6, or as 3.2 for a death.
        const double top = std::max(kb, type == "death" ? 3.2 : 2.6);
        for (int i : UPPER) {
            const double m = i == HEAD && k.zone == "head" ? 1.25 : 1.0;
            v[size_t(i)] = {d.x * top * m, up * 0.6, d.y * top * m};
        }
        for (int i : LOWER) v[size_t(i)] = {d.x * top * 0.5, up * 0.5, d.y * top * 0.5};
        for (int i : FEET) v[size_t(i)] = {d.x * top * 0.08, 0, d.y * top * 0.08};
        const double tw = rng.range(-0.9, 0.9);
        v[L_SH] += glm::dvec3(-d.y * tw, 0, d.x * tw);
        v[R_SH] += glm::dvec3(d.y * tw, 0, -d.x * tw);
    }
    const double h = 1.0 / TICK_HZ;
    for (size_t i = 0; i < COUNT; ++i) {
        if (first)
            q[i] = p[i] - v[i] * h;  // the velocity replaces any motion
        else
            q[i] -= v[i] * h;  // and adds to it on a later blow
    }
    // Quiet time from before the blow must not count towards settled.
    still = 0.0;
}

void VerletRagdoll::step() {
    const double h = 1.0 / TICK_HZ;
    for (size_t i = 0; i < COUNT; ++i) {
        const glm::dvec3 v = (p[i] - q[i]) * 0.995;
        q[i] = p[i];
        p[i] += v + glm::dvec3(0, G_ACC * h * h, 0);
    }
    const std::vector<Constraint>& cons = constraints();
    // Correcting one link disturbs its neighbours, hence several passes. The floor comes last in
    // each, so no point ends a step below it, though a link may still be slightly out of bounds.
    for (int pass = 0; pass < 3; ++pass) {
        for (const Constraint& c : cons) {
            glm::dvec3& a = p[size_t(c.a)];
            glm::dvec3& b = p[size_t(c.b)];
            const glm::dvec3 ab = b - a;
            const double d = std::max(1e-6, glm::length(ab));
            const double L = std::clamp(d, c.lo, c.hi);
            // clamp returns d itself when it is in bounds, so the exact comparison holds.
            // Otherwise each end takes half the error: at 0.60 m with hi 0.54, both move 0.03 m.
            if (L == d) continue;
            const glm::dvec3 move = ab / d * ((d - L) / 2.0);
            a += move;
            b -= move;
        }
        for (size_t i = 0; i < COUNT; ++i) {
            const double floor = ground + REST[i].r;
            if (p[i].y >= floor) continue;
            p[i].y = floor;
            // A q left below the floor would read as upward speed and make the point jump.
            if (q[i].y < floor) q[i].y = floor;
            // Ground friction, in each pass.
            q[i].x += (p[i].x - q[i].x) * 0.18;
            q[i].z += (p[i].z - q[i].z) * 0.18;
        }
    }
    double motion = 0.0;
    for (size_t i = 0; i < COUNT; ++i) {
        const glm::dvec3 m = glm::abs(p[i] - q[i]);
        motion = std::max(motion, m.x + m.y + m.z);
    }
    // 0.0015 m in a step is 0.09 m/s. One restless point resets the clock, so settling takes about
    // 37 quiet steps in a row.
    still = motion < 0.0015 ? still + h : 0.0;
    t += h;
}

// Moving q along with p keeps the velocities; ground stays where it was.
void VerletRagdoll::shift(const glm::dvec3& d) {
    for (size_t i = 0; i < COUNT; ++i) {
        p[i] += d;
        q[i] += d;
    }
}

glm::dmat4 VerletRagdoll::root() const {
    const glm::dvec3 o = p[PELVIS];
    glm::dvec3 up = p[CHEST] - o;
    up = glm::length(up) > 1e-9 ? glm::normalize(up) : glm::dvec3(0, 1, 0);
    glm::dvec3 side = (p[L_SH] - p[R_SH]) + (p[L_HIP] - p[R_HIP]);
    // Removing the part along up makes the two axes perpendicular. For a body standing at yaw 0,
    // side is -x and forward comes out as -z, the way the constructor faces it.
    side -= up * glm::dot(side, up);
    side = glm::length(side) > 1e-9 ? glm::normalize(side) : glm::dvec3(1, 0, 0);
    const glm::dvec3 fwd = glm::cross(side, up);
    glm::dmat4 m(1.0);
    m[0] = glm::dvec4(side, 0);
    m[1] = glm::dvec4(up, 0);
    m[2] = glm::dvec4(fwd, 0);
    m[3] = glm::dvec4(o, 1);
    return m;
}

}  // namespace game
