// Turns a route of waypoints and actions (scripts/*.json) into a timed input script for the
// real game, from the walking speed measured in the game itself, so small changes of the
// geometry or the speeds only need the waypoints moved. Shared by the scenario tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/run_game.h"

namespace road_script {

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;

constexpr double START_T = 0.5;    // the day has begun and the player stands
constexpr double SETTLE_T = 0.35;  // a pause after each leg: the player comes to rest
constexpr double LOOK_T = 0.2;
constexpr double KEY_T = 0.1;        // how long E is held
constexpr double CARRY_HALF = 70.0;  // the carried mass that would halve the walk (kg per unit)

using test_support::run_game;

inline std::string headless(const fs::path& dir, const fs::path& script, const fs::path& dump,
                            double secs) {
    return "--headless --autostart --noprologue --seed=1 --input-script=" + script.string() +
           " --dump-state=" + dump.string() + " --quit-after=" + std::to_string(secs) +
           " --user-dir=" + (dir / "user").string();
}

inline glm::vec3 vec_of(const json& a, glm::vec3 def = glm::vec3(0.0f)) {
    if (!a.is_array() || a.size() < 3) return def;
    return {float(js::as_num(a[0])), float(js::as_num(a[1])), float(js::as_num(a[2]))};
}

inline json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

inline json look(double t, double yaw_deg, double pitch_deg) {
    return {{"t", t}, {"cmd", "look"}, {"yaw_deg", yaw_deg}, {"pitch_deg", pitch_deg}};
}

// What the game says of the player's stride: where it starts, how fast it walks, and how
// much a short leg falls behind (reported only: the legs of the route are long).
struct Stride {
    glm::vec3 start{0.0f};
    double walk = 0.0;  // m/s
    double loss = 0.0;  // m per leg
};

// Two straight legs across the clear part of the yard (toward the building, then along it);
// the longer gives the speed.
inline std::optional<Stride> measure_stride(const fs::path& dir) {
    const double a = 0.4, b = 0.8;
    json s = json::array();
    auto dump = [&](double t, const char* name) {
        s.push_back({{"t", t}, {"cmd", "dump"}, {"file", (dir / name).string()}});
    };
    double t = START_T;
    dump(t, "stride0.json");
    s.push_back(look(t, 0.0, 0.0));
    s.push_back(key(t, "KeyW", true));
    s.push_back(key(t + a, "KeyW", false));
    t += a + 0.6;
    dump(t, "stride1.json");
    s.push_back(look(t, -90.0, 0.0));
    s.push_back(key(t, "KeyW", true));
    s.push_back(key(t + b, "KeyW", false));
    t += b + 0.6;
    dump(t, "stride2.json");
    engine::write_text_file_atomic(dir / "stride.json", engine::dump_json(s));
    if (run_game(headless(dir, dir / "stride.json", dir / "stride_end.json", t + 0.2)) != 0)
        return std::nullopt;
    glm::vec3 p[3];
    for (int i = 0; i < 3; ++i) {
        auto d = engine::load_json_file(dir / ("stride" + std::to_string(i) + ".json"));
        if (!d) return std::nullopt;
        p[i] = vec_of(js::arr(js::obj(*d, "player"), "position"));
    }
    double da = glm::length(glm::vec2(p[1].x - p[0].x, p[1].z - p[0].z));
    double db = glm::length(glm::vec2(p[2].x - p[1].x, p[2].z - p[1].z));
    Stride st;
    st.start = p[0];
    // The easing in and out of a leg cancel out: a leg covers speed x time held.
    st.walk = db / b;
    st.loss = std::max(0.0, st.walk * a - da);
    return st;
}

inline double item_mass(const std::string& id) {
    auto defs = engine::load_json_file(fs::path(VALMORA_GAME_DIR) / "data" / "item_defs.json");
    return defs ? js::num(js::obj(*defs, id), "mass") : 0.0;
}

// The route turned into input: each leg turns the view toward the next waypoint and holds
// W for its length over the speed (slowed by the carried box), then rests. Checkpoint dumps
// go to `dir`; with `shot_dir` screenshots every `shot_every` seconds are added.
struct Expanded {
    json script = json::array();
    double end_t = 0.0;
    std::map<std::string, fs::path> dumps;
};

inline Expanded expand(const json& route, const Stride& stride, double box_mass,
                       const fs::path& dir, const std::optional<fs::path>& shot_dir = std::nullopt,
                       double shot_every = 0.5) {
    Expanded out;
    double t = START_T, pitch = 0.0;
    glm::vec3 at = stride.start;
    bool carrying = false;
    const double carry_k = std::clamp(1.0 - box_mass / CARRY_HALF, 0.5, 1.0);
    for (const json& step : js::arr(route, "steps")) {
        if (js::has(step, "go")) {
            glm::vec3 to = vec_of(js::get(step, "go"), at);
            double dx = to.x - at.x, dz = to.z - at.z, dist = std::hypot(dx, dz);
            double yaw = std::atan2(-dx, -dz) * 180.0 /
                         engine::pi<double>;  // yaw 0 looks along -z, 90 along -x
            double speed = stride.walk * (carrying ? carry_k : 1.0);
            double hold = dist / speed;
            out.script.push_back(look(t, yaw, pitch));
            out.script.push_back(key(t, "KeyW", true));
            out.script.push_back(key(t + hold, "KeyW", false));
            t += hold + SETTLE_T;
            at = js::has(step, "ends_at") ? vec_of(js::get(step, "ends_at"), to) : to;
        } else if (js::has(step, "look")) {
            const json& a = js::arr(step, "look");
            pitch = a.size() > 1 ? js::as_num(a[1]) : 0.0;
            out.script.push_back(look(t, a.empty() ? 0.0 : js::as_num(a[0]), pitch));
            t += LOOK_T;
        } else if (js::has(step, "look_at")) {
            // Toward a point from wherever the player has come to stand.
            out.script.push_back({{"t", t}, {"cmd", "look"}, {"at", js::get(step, "look_at")}});
            t += LOOK_T;
        } else if (js::has(step, "use")) {
            std::string what = js::str(step, "use");
            out.script.push_back(key(t, "KeyE", true));
            out.script.push_back(key(t + KEY_T, "KeyE", false));
            t += KEY_T + LOOK_T + js::num(step, "wait", 0.5);
            if (what == "take") carrying = true;
            if (what == "put") carrying = false;
        } else if (js::has(step, "wait")) {
            t += js::num(step, "wait");
        } else if (js::has(step, "dump")) {
            std::string name = js::str(step, "dump");
            fs::path file = dir / ("road_" + name + ".json");
            out.dumps[name] = file;
            out.script.push_back({{"t", t}, {"cmd", "dump"}, {"file", file.string()}});
        }
    }
    out.end_t = t + 0.5;
    if (shot_dir) {
        int n = 0;
        for (double s = START_T; s < out.end_t; s += shot_every) {
            char name[32];
            std::snprintf(name, sizeof name, "road_%03d.png", n++);
            out.script.push_back(
                {{"t", s}, {"cmd", "screenshot"}, {"file", (*shot_dir / name).string()}});
        }
    }
    // Entries of equal time keep their order: a stable sort by time only.
    std::vector<json> v(out.script.begin(), out.script.end());
    std::stable_sort(v.begin(), v.end(), [](const json& a, const json& b) {
        return js::num(a, "t") < js::num(b, "t");
    });
    out.script = json(v);
    return out;
}

inline const json* prop_of(const json& dump, const std::string& def) {
    for (const json& p : js::arr(dump, "props"))
        if (js::str(p, "def") == def) return &p;
    return nullptr;
}

}  // namespace road_script
