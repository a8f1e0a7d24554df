#pragma once
// The prologue's data file, "data/prologue_data.json": the road's centre line and what stands
// along it (stations, parked cars, hazards, cones, obstacles, the road works, traffic lights).
// Every key is optional; a record that is present needs its required keys, or it is skipped.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace engine {
class Files;
}

namespace game {

class Road;

// "road": the centre line as given by the file.
struct RoadData {
    std::vector<float> px, pz, py;   // py may be shorter: the rest stand at height 0
    float length = 0.0f;             // the length "S" is measured in; 0: the polyline's
    std::map<std::string, float> S;  // place name to arc length, in "length" units
};

// A static shape the drivable truck collides with.
struct ObstacleRecord {
    std::string type = "aabb";             // "circle", "aabb", anything else an oriented box
    float x = 0, z = 0, r = 0;             // circle; also the oriented box's centre
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;  // aabb
    float hx = 0, hz = 0, yaw = 0;         // oriented box
    bool is_circle() const { return type == "circle"; }
    bool is_aabb() const { return type == "aabb"; }
};

struct HazardRecord {
    std::string kind;  // "pothole", "puddle" or "bump"
    float s = 0, d = 0, r = 0;
    float half = 7.2f;  // bumps: length across the road
};

struct RepairClosure {
    float s0 = 0, s1 = 0;  // the closed stretch of lane 1 (lat 5.25)
};

struct TrafficLightRecord {
    int dir = 1;  // 1 or -1: the traffic it faces
    glm::vec3 pos{0.0f};
    float yaw = 0;
};

struct StationPump {
    glm::vec3 pos{0.0f}, spot{0.0f};
    bool working = true;
};

struct StationRecord {
    std::string kind;  // "abandoned", "shop" or another (the toilet board)
    struct Frame {
        glm::vec3 o{0.0f}, t{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f};
        float ya = 0;
    } F;
    struct Brand {
        std::string name = "АЗС", bg = "#888888", fg = "#ffffff", acc = "#ffd23a";
    } brand;
    std::vector<StationPump> pumps;
    struct Rect {
        float al0 = 0, al1 = 0, ac0 = 0, ac1 = 0;
    };
    std::optional<Rect> shop_rect;
    struct Vendor {
        glm::vec3 pos{0.0f}, ask{0.0f};
    };
    std::optional<Vendor> vendor;
    struct Toilet {
        glm::vec3 pos{0.0f}, door{0.0f};
    };
    std::optional<Toilet> toilet;
    std::optional<glm::vec3> door_center;  // "doors": {"center"}
};

struct ParkedCarRecord {
    glm::vec3 pos{0.0f};
    float L = 0, W = 0, H = 0;  // "dims"
    float yaw = 0, rotz = 0;
    glm::vec3 cap{0.0f};
    float fuel = 0.5f;  // of a 40-litre tank
    bool owner = false, wreck = false;
};

struct PrologueData {
    // "road" with usable "px"/"pz" (numbers, equal counts); else none: the layout road.
    std::optional<RoadData> road;
    std::vector<ObstacleRecord> obstacles;
    std::vector<HazardRecord> hazards;
    std::vector<glm::vec3> cones;
    std::optional<RepairClosure> repair_closed;
    std::vector<TrafficLightRecord> tl;
    std::vector<StationRecord> stations;
    std::vector<ParkedCarRecord> parked;

    // Reads a parsed file. A non-object gives an empty record with one warning naming
    // `source`; a record that misses a required key, holds a number that is not finite, or
    // (an "aabb") has x0 >= x1 or z0 >= z1 is skipped with a warning naming list and index.
    static PrologueData from_json(const engine::json& root, const char* source);
    engine::json to_json() const;  // the file's form, read back the same by from_json
};

// The once-per-run copy of the data file, one per program (`Services::prologue`).
class PrologueStore {
public:
    static constexpr const char* PATH = "data/prologue_data.json";

    // The file's content, read on the first call and held for the rest of the run. A file
    // that is missing or whose content is not a JSON object gives an empty record (one
    // warning), held the same way.
    const PrologueData& data(const engine::Files& files);
    // Holds `data` as if read from the file (tests, tools).
    void set(PrologueData data);
    void clear() { _data.reset(); }

private:
    std::optional<PrologueData> _data;
};

// Re-reads the file each time (the readers that follow a new prologue: stations, parked
// cars); the same rules as `PrologueStore::data`.
PrologueData read_prologue_data(const engine::Files& files);

// The rules the road's content keeps, as text lines (empty when all hold): no obstacle
// circle above 4.85 m, every pump spot within rail_d - 1.15 of the centre line, every cone
// within 90 m of "repair" (when the road names it), every hazard and the repair closure on
// the road.
std::vector<std::string> validate_prologue_data(const PrologueData& data, const Road& road);

}  // namespace game
