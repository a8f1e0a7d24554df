/*
 * Turns points on the ground into the answers the truck model asks for: whether it is off the
 * road, whether it touches a rail, and how high the ground is. The constructor works out the gaps
 * in the rails once; the closures set by `install` consult them on each call. They hold `this` and
 * the physics world by reference, so both must outlive the model's use of them.
 */
#include "game/prologue/road_hooks.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/road.h"

namespace game {

namespace phys = engine::physics;

RoadHooks::RoadHooks(const Road& road, const PrologueData& data) : _road(road) {
    for (const StationRecord& st : data.stations) {
        // A station at arc length 500 opens the rail from 470 to 530, on its own side only.
        RoadProjection p = _road.project({st.F.o.x, st.F.o.z});
        _openings.push_back({p.s - 30.0f, p.s + 30.0f, p.lat < 0 ? -1.0f : 1.0f});
    }
    for (const ParkedCarRecord& c : data.parked) {
        RoadProjection p = _road.project({c.pos.x, c.pos.z});
        _openings.push_back({p.s - 16.0f, p.s + 16.0f, p.lat < 0 ? -1.0f : 1.0f});
    }
}

bool RoadHooks::rail_open(float s, float lat) const {
    if (s < 20.0f || s > _road.total - 5.0f) return true;  // the factory gate and the town
    for (const Opening& o : _openings)
        if (s > o.s0 && s < o.s1 && lat * o.side > 0) return true;
    return false;
}

void RoadHooks::install(DriveModel& m, phys::PhysicsWorld& physics, phys::BodyId bed,
                        Options opts) {
    auto near = [f = opts.near] { return f ? f() : -1.0f; };
    auto exempt = opts.exempt;
    m.offroad = [this, near, exempt, report = opts.on_offroad](float x, float z) {
        RoadProjection p;
        bool off = false;
        // An exempt point skips the projection, yet the listener is still called, with a default
        // `p` and `off` false.
        if (!exempt || !exempt(x, z)) {
            p = _road.project({x, z}, near());
            off = std::abs(p.lat) > L::ROAD.half;
        }
        if (report) report(p, off);
        return off;
    };
    m.rail = [this, near, exempt](float x, float z) -> std::optional<RailContact> {
        if (exempt && exempt(x, z)) return std::nullopt;
        const RoadProjection p = _road.project({x, z}, near());
        // `over` is how far the truck's side has passed the rail. More than 2 beyond the rail
        // there is no contact, so a truck already outside is not pulled back.
        const float over = std::abs(p.lat) - (L::ROAD.rail_d - DriveModel::HALF_W);
        if (over <= 0 || std::abs(p.lat) > L::ROAD.rail_d + 2.0f || rail_open(p.s, p.lat))
            return std::nullopt;
        const RoadSample a = _road.at(p.s);
        return RailContact{-a.right * (p.lat < 0 ? -1.0f : 1.0f), over};
    };
    m.ground = [&physics, bed](const glm::vec3& from, float len) -> std::optional<float> {
        phys::RayQuery q;
        q.from = from;
        q.to = from - glm::vec3(0, len, 0);
        q.mask = Phys::Q_WORLD;
        q.exclude = {bed};
        auto hit = physics.ray_cast(q);
        if (!hit) return std::nullopt;
        return hit->point.y;
    };
}

}  // namespace game
