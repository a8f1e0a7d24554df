// How a traffic vehicle drives: it follows the vehicle ahead in its lane (or the truck) by
// the Intelligent Driver Model, stops for the light and before the closed lane of the road
// works, overtakes by changing lanes when the other lane is free, and reacts to the truck:
// a cut-in, a truck that blocks it, a truck on the wrong side of the road.
#include <algorithm>
#include <cmath>

#include "game/prologue/traffic.h"

namespace game {
namespace {

struct Idm {
    float a0, b, s0, T, exponent, max_brake;
};
constexpr Idm CAR{1.8f, 3.2f, 3.5f, 1.25f, 4.0f, 8.5f};
constexpr Idm LORRY{1.1f, 3.2f, 3.5f, 1.6f, 4.0f, 8.5f};

int other_lane(int lane) {
    return lane == 0 ? 1 : lane == 1 ? 0 : lane == 2 ? 3 : 2;
}

}  // namespace

void Traffic::_drive(TrafficCar& c, double dt, const TruckView& view) {
    const float half = c.L / 2;
    float gap = 1e9f, lead_v = c.v_des;
    bool truck_leads = false;
    for (const TrafficCar& o : _cars) {
        if (&o == &c || o.dir != c.dir) continue;
        if (o.lane != c.lane && !(o.changing() && o.lane_from == c.lane)) continue;
        const float ds = (o.s - c.s) * float(c.dir);
        if (ds <= 0 || ds > 120.0f) continue;
        const float g = ds - half - o.L / 2;
        if (g < gap) gap = g, lead_v = o.v;
    }
    const float lane_d = LANE_D[c.lane];
    const float to_truck = (view.s - c.s) * float(c.dir);
    if (to_truck > 0 && to_truck < 120.0f && std::abs(view.d - lane_d) < 2.5f) {
        const float g = to_truck - half - 3.7f;  // 3.7 m: the truck's rear behind its origin
        if (g < gap) gap = g, lead_v = std::max(0.0f, view.v * float(c.dir)), truck_leads = true;
    }
    if (_has_light && light_state != "green") {
        const float stop = _light_s - 9.0f * float(c.dir);
        const float to_stop = (stop - c.s) * float(c.dir) - half;
        // On yellow only a vehicle that can stop at 3 m/s² or less stops.
        if (to_stop > 0.5f && to_stop < 70.0f &&
            (light_state == "red" || to_stop > c.v * c.v / 6.0f) && to_stop < gap) {
            gap = to_stop, lead_v = 0;
            truck_leads = false;
        }
    }
    if (repair && c.dir > 0 && c.lane == 1 && !c.changing()) {
        const float to = repair->s0 - c.s;
        if (to > 0 && to < 140.0f && !_try_lane(c, 0, &view) && to - half < gap) {
            gap = to - half, lead_v = 0;
            truck_leads = false;
        }
    }
    const Idm& p = c.heavy ? LORRY : CAR;
    const float dv = c.v - lead_v;
    const float s_star =
        p.s0 + std::max(0.0f, c.v * p.T + c.v * dv / (2.0f * std::sqrt(p.a0 * p.b)));
    float acc = p.a0 * (1.0f - std::pow(c.v / std::max(1.0f, c.v_des), p.exponent) -
                        std::pow(s_star / std::max(0.5f, gap), 2.0f));
    acc = std::clamp(acc, -p.max_brake, p.a0);
    c.a = acc;
    c.v = std::max(0.0f, c.v + acc * float(dt));
    _lamps(c, std::nullopt, acc < -1.4f || c.v < 0.3f, std::nullopt);
    if (!c.changing() && gap < 35.0f && lead_v < c.v_des - 4.0f) {
        const int to = other_lane(c.lane);
        const bool works = repair && to == 1 && c.s > repair->s0 - 80.0f && c.s < repair->s1;
        if (!works) _try_lane(c, to, &view);
    }
    // The reactions judge the lane it drove in this step, before an overtake began.
    _react(c, dt, view, truck_leads, gap, lane_d);
}

bool Traffic::_try_lane(TrafficCar& c, int lane, const TruckView* view) {
    if (c.lane == lane) return true;
    for (const TrafficCar& o : _cars) {
        if (&o == &c || o.dir != c.dir || (o.lane != lane && o.lane_from != lane)) continue;
        // A faster vehicle coming up behind blocks a longer stretch.
        const float ds = (o.s - c.s) * float(c.dir);
        if (ds > -18.0f - 2.0f * (o.v - c.v) && ds < 22.0f) return false;
    }
    if (view && std::abs(view->d - LANE_D[lane]) < 2.6f && std::abs(view->s - c.s) < 25.0f)
        return false;
    c.lane_from = c.lane;
    c.lane = lane;
    c.lane_t = 0;
    const bool left =
        c.dir > 0 ? LANE_D[lane] < LANE_D[c.lane_from] : LANE_D[lane] > LANE_D[c.lane_from];
    _lamps(c, std::nullopt, std::nullopt, std::string(left ? "left" : "right"));
    return true;
}

void Traffic::_react(TrafficCar& c, double dt, const TruckView& view, bool truck_leads, float gap,
                     float lane_d) {
    const float ds = (view.s - c.s) * float(c.dir);
    const float truck_v = view.v * float(c.dir);
    const bool in_lane = std::abs(view.d - lane_d) < 2.3f;
    if (in_lane && !c.pl_in && ds > 0 && ds < 16.0f && c.v > truck_v + 2.5f && c.dir > 0) {
        c.v = std::max(0.9f * truck_v, c.v - 6.0f);
        _honk(c);
        _line(c, "cutoff");
        _lamps(c, std::nullopt, true, std::nullopt);
    }
    c.pl_in = in_lane;
    if (truck_leads && std::abs(view.v) < 1.0f && gap < 45.0f && c.v < 6.0f) {
        c.wait_t += dt;
        if (c.wait_t > 1.5) _honk(c);
        if (c.wait_t > 2.5) {
            _line(c, "blocked");
            if (!c.changing()) _try_lane(c, other_lane(c.lane), &view);
        }
    } else {
        c.wait_t = 0;
    }
    if (c.dir < 0 && view.wrong_way && ds > 0 && ds < 110.0f && std::abs(view.d - lane_d) < 2.8f) {
        if (c.flash_t <= 0 && !c.flashed) {
            c.flash_t = 1.6;
            c.flashed = true;
            _honk(c);
            _line(c, "wrongway");
        }
        if (!c.changing()) _try_lane(c, other_lane(c.lane), nullptr);
        if (ds < 40.0f) c.v = std::max(0.0f, c.v - 10.0f * float(dt));
    } else if (ds < 0) {
        c.flashed = false;
    }
}

}  // namespace game
