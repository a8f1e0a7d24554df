/*
 * Turns the prologue's JSON into typed records, writes them back, and checks them against a road.
 * from_json takes the top-level keys in turn; lists go through read_list, which hands each entry
 * to a small parser with a Rec around it, and the Rec remembers the first failure so that one bad
 * entry is dropped with a warning while the rest load. to_json mirrors that layout, so a key
 * changed in one has to change in the other. PrologueStore holds one loaded result, while
 * read_prologue_data reads anew. Whether records fit the road is judged only by
 * validate_prologue_data, which reports and changes nothing.
 */
#include "game/prologue/prologue_data.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/layout.h"
#include "game/prologue/road.h"

namespace game {
namespace {

using engine::json;
namespace js = engine::js;
constexpr const char* TAG = "prologue";

// Reads the keys of one record; the first key that is missing or bad marks the record bad.
class Rec {
public:
    // Keeps a reference, not a copy, so the json must outlive the Rec. The parsers build theirs on
    // the stack over a tree that the caller of from_json holds.
    explicit Rec(const json& j) : _j(j) {}

    bool ok() const { return _ok; }
    const std::string& bad_key() const { return _bad; }

    // Gives 0 on failure, so a parser can read all its keys in a row and leave the verdict to one
    // ok() at the end.
    float num(const char* key) {
        const json& v = js::get(_j, key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) return _fail(key), 0.0f;
        return float(v.get<double>());
    }
    // The default covers an absent key only: "yaw": "left" fails the record and does not fall back
    // to def.
    float num_or(const char* key, float def) { return js::has(_j, key) ? num(key) : def; }
    glm::vec3 vec(const char* key) { return vec_of(js::get(_j, key), key); }
    // Takes the value itself, so it also serves entries that are bare arrays; `key` is then just
    // the label for the warning. Elements past the third are ignored: [1, 2, 3, 9] gives (1, 2,
    // 3). A bad element gives the zero vector, not a half-filled one.
    glm::vec3 vec_of(const json& v, const char* key) {
        if (!v.is_array() || v.size() < 3) return _fail(key), glm::vec3(0.0f);
        glm::vec3 out;
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
                return _fail(key), glm::vec3(0.0f);
            out[i] = float(v[i].get<double>());
        }
        return out;
    }
    std::string str(const char* key) {
        const json& v = js::get(_j, key);
        if (!v.is_string()) return _fail(key), std::string();
        return v.get<std::string>();
    }
    std::string str_or(const char* key, const std::string& def) {
        return js::has(_j, key) ? str(key) : def;
    }
    // Only true and false count as a flag: 1 or "yes" fails the record.
    bool flag_or(const char* key, bool def) {
        if (!js::has(_j, key)) return def;
        const json& v = js::get(_j, key);
        if (!v.is_boolean()) return _fail(key), def;
        return v.get<bool>();
    }
    // Returns the value even when it is not an object, so the caller can wrap it in a Rec of its
    // own; the failure is by then noted under the parent's key.
    const json& sub(const char* key) {
        const json& v = js::get(_j, key);
        if (!v.is_object()) _fail(key);
        return v;
    }
    // For rules that span keys. The text takes the key's place in the warning: fail("x0 < x1") on
    // entry 3 logs "obstacles[3] skipped (bad or missing 'x0 < x1')".
    void fail(const char* why) { _fail(why); }

private:
    // Keeps the first key, so failures that follow from it do not hide the cause. The text is
    // copied, which lets callers pass the c_str() of a temporary.
    void _fail(const char* key) {
        if (_ok) _bad = key;
        _ok = false;
    }
    const json& _j;
    bool _ok = true;
    std::string _bad;
};

// `parse` runs for good and bad entries alike, in array order, and has to return a value either
// way; rec.ok() alone decides whether it is kept. An absent or null list gives an empty result
// without a warning.
template <class T, class Parse>
std::vector<T> read_list(const json& root, const char* list, const char* source, Parse parse) {
    std::vector<T> out;
    const json& arr = js::get(root, list);
    if (arr.is_null()) return out;
    if (!arr.is_array()) {
        log_warn(TAG, "%s: '%s' is not a list, ignored", source, list);
        return out;
    }
    // i is the index in the file. Skipped entries leave no gap in `out`: if entry 0 is bad, entry
    // 1 becomes out[0].
    for (size_t i = 0; i < arr.size(); ++i) {
        Rec rec(arr[i]);
        T value = parse(rec, arr[i]);
        if (rec.ok())
            out.push_back(std::move(value));
        else
            log_warn(TAG, "%s: %s[%zu] skipped (bad or missing '%s')", source, list, i,
                     rec.bad_key().empty() ? "record" : rec.bad_key().c_str());
    }
    return out;
}

// "px"/"pz" numbers of equal count; "py" numbers (a bad entry ends the heights there).
std::optional<RoadData> read_road(const json& root, const char* source) {
    const json& road = js::get(root, "road");
    // No road is a normal case, so nothing is logged.
    if (road.is_null()) return std::nullopt;
    // Appends as it goes and stops at the first bad value, so on false `out` still holds what came
    // before it. For "px" and "pz" that remainder is thrown away, for "py" it is kept.
    auto numbers = [](const json& arr, std::vector<float>& out) {
        if (!arr.is_array()) return false;
        for (const json& v : arr) {
            if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
            out.push_back(float(v.get<double>()));
        }
        return true;
    };
    RoadData d;
    // Points pair up by index, so one bad number discards the whole road: leaving out just that
    // number would shift the later points of one list against the other.
    if (!road.is_object() || !numbers(js::get(road, "px"), d.px) ||
        !numbers(js::get(road, "pz"), d.pz) || d.px.size() != d.pz.size()) {
        log_warn(TAG, "%s: 'road' needs 'px' and 'pz' of numbers and equal length: the layout road",
                 source);
        return std::nullopt;
    }
    // [1.5, 2, "x", 4] leaves {1.5, 2}. The 4 is not read, since it would land on the wrong point.
    std::vector<float> py;
    if (js::has(road, "py") && !numbers(js::get(road, "py"), py))
        log_warn(TAG,
                 "%s: road 'py' holds a value that is not a number: heights from there on are 0",
                 source);
    d.py = std::move(py);
    const json& len = js::get(road, "length");
    // A missing or bad length leaves 0, with no warning.
    if (len.is_number() && std::isfinite(len.get<double>())) d.length = float(len.get<double>());
    const json& s = js::obj(road, "S");
    // Places fail one at a time; the other places and the road stand.
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it.value().is_number() && std::isfinite(it.value().get<double>()))
            d.S[it.key()] = float(it.value().get<double>());
        else
            log_warn(TAG, "%s: road S '%s' is not a number, skipped", source, it.key().c_str());
    }
    return d;
}

json vec_json(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

}  // namespace

// A bad part is logged and left out, and the caller gets what remains, at worst an empty record.
// `source` only labels the warnings.
PrologueData PrologueData::from_json(const json& root, const char* source) {
    PrologueData d;
    if (!root.is_object()) {
        log_warn(TAG, "%s: not a JSON object: no prologue data", source);
        return d;
    }
    d.road = read_road(root, source);
    d.obstacles = read_list<ObstacleRecord>(root, "obstacles", source, [](Rec& r, const json& j) {
        ObstacleRecord o;
        // Read first because the type decides which keys are required. Without one the entry is an
        // aabb; an unknown name such as "wall" is kept and read as an oriented box.
        o.type = r.str_or("type", "aabb");
        if (o.is_circle()) {
            o.x = r.num("x"), o.z = r.num("z"), o.r = r.num("r");
            // ok() is asked first because a missing key reads as 0, and testing that would say
            // nothing about the file's value.
            if (r.ok() && o.r <= 0) r.fail("r");
        } else if (o.is_aabb()) {
            o.x0 = r.num("x0"), o.x1 = r.num("x1"), o.z0 = r.num("z0"), o.z1 = r.num("z1");
            // Equal edges are refused too: x0 = x1 = 2 has no width.
            if (r.ok() && !(o.x0 < o.x1)) r.fail("x0 < x1");
            if (r.ok() && !(o.z0 < o.z1)) r.fail("z0 < z1");
        } else {
            o.x = r.num("x"), o.z = r.num("z"), o.hx = r.num("hx"), o.hz = r.num("hz");
            o.yaw = r.num_or("yaw", 0.0f);
            // Zero half sizes pass, unlike a circle's r of 0.
            if (r.ok() && (o.hx < 0 || o.hz < 0)) r.fail("hx, hz >= 0");
        }
        (void)j;
        return o;
    });
    d.hazards = read_list<HazardRecord>(root, "hazards", source, [](Rec& r, const json&) {
        HazardRecord h;
        // Any string is accepted; the kind is not compared with a list of known names.
        h.kind = r.str("kind");
        h.s = r.num("s"), h.d = r.num("d"), h.r = r.num("r");
        h.half = r.num_or("half", 7.2f);
        return h;
    });
    // A cone has no keys, so the entry itself goes to vec_of, with a label where the key name
    // would be.
    d.cones = read_list<glm::vec3>(root, "cones", source,
                                   [](Rec& r, const json& j) { return r.vec_of(j, "[x, y, z]"); });
    if (js::has(root, "repairClosed")) {
        Rec r(js::get(root, "repairClosed"));
        // Braces evaluate left to right, so with both keys missing the warning names s0. That s0
        // lies before s1 is checked in validate_prologue_data, not here.
        RepairClosure c{r.num("s0"), r.num("s1")};
        if (r.ok())
            d.repair_closed = c;
        else
            log_warn(TAG, "%s: repairClosed skipped (bad or missing '%s')", source,
                     r.bad_key().c_str());
    }
    d.tl = read_list<TrafficLightRecord>(root, "tl", source, [](Rec& r, const json&) {
        TrafficLightRecord t;
        float dir = r.num("dir");
        // Only the sign counts: -0.5 gives -1, while 0 and 7 give 1.
        t.dir = dir < 0 ? -1 : 1;
        t.pos = r.vec("pos");
        t.yaw = r.num("yaw");
        return t;
    });
    size_t station_i = 0;
    d.stations = read_list<StationRecord>(root, "stations", source, [&](Rec& r, const json& j) {
        // read_list does not pass its index to the parser, so it is counted here. This has to run
        // for bad stations too, or the pump warnings below would name the wrong station.
        const size_t si = station_i++;
        StationRecord st;
        st.kind = r.str_or("kind", "");
        // If F is not an object, sub() has already failed r with "F" and the longer name below is
        // ignored. An F that lacks only t is reported as "F.t".
        Rec f(r.sub("F"));
        st.F.o = f.vec("o"), st.F.t = f.vec("t"), st.F.right = f.vec("right");
        st.F.ya = f.num("ya");
        if (!f.ok()) r.fail(("F." + f.bad_key()).c_str());
        const json& brand = js::get(j, "brand");
        // Without a brand object the defaults stay, as they do for each absent key in it. A key of
        // the wrong type, such as "bg": 5, costs the whole station.
        if (brand.is_object()) {
            Rec b(brand);
            st.brand.name = b.str_or("name", st.brand.name);
            st.brand.bg = b.str_or("bg", st.brand.bg);
            st.brand.fg = b.str_or("fg", st.brand.fg);
            st.brand.acc = b.str_or("acc", st.brand.acc);
            if (!b.ok()) r.fail("brand");
        }
        const json& pumps = js::get(j, "pumps");
        // The list is required but may be empty: "pumps": [] loads, a station without the key is
        // skipped.
        if (!pumps.is_array()) r.fail("pumps");
        // A bad pump is left out on its own; its station stands.
        const json& plist = js::arr(j, "pumps");
        for (size_t k = 0; k < plist.size(); ++k) {
            Rec p(plist[k]);
            StationPump pump{p.vec("pos"), p.vec("spot"), p.flag_or("working", true)};
            if (p.ok())
                st.pumps.push_back(pump);
            else
                log_warn(TAG, "%s: stations[%zu].pumps[%zu] skipped (bad or missing '%s')", source,
                         si, k, p.bad_key().empty() ? "record" : p.bad_key().c_str());
        }
        // The parts from here on are optional, but one that is present must be complete. A bad one
        // may still be stored in st; failing r makes read_list discard the station with it.
        if (js::has(j, "shopRect")) {
            Rec s(js::get(j, "shopRect"));
            StationRecord::Rect rect{s.num("al0"), s.num("al1"), s.num("ac0"), s.num("ac1")};
            if (!s.ok()) r.fail("shopRect");
            st.shop_rect = rect;
        }
        if (js::has(j, "vendor")) {
            Rec v(js::get(j, "vendor"));
            st.vendor = StationRecord::Vendor{v.vec("pos"), v.vec("ask")};
            if (!v.ok()) r.fail("vendor");
        }
        if (js::has(j, "toilet")) {
            Rec t(js::get(j, "toilet"));
            st.toilet = StationRecord::Toilet{t.vec("pos"), t.vec("door")};
            if (!t.ok()) r.fail("toilet");
        }
        if (js::has(j, "doors")) {
            Rec dr(js::get(j, "doors"));
            st.door_center = dr.vec("center");
            if (!dr.ok()) r.fail("doors");
        }
        return st;
    });
    d.parked = read_list<ParkedCarRecord>(root, "parked", source, [](Rec& r, const json&) {
        ParkedCarRecord c;
        c.pos = r.vec("pos");
        Rec dims(r.sub("dims"));
        c.L = dims.num("L"), c.W = dims.num("W"), c.H = dims.num("H");
        // A missing L, W or H is reported as "dims", not by its own name.
        if (!dims.ok()) r.fail("dims");
        c.yaw = r.num("yaw");
        c.rotz = r.num_or("rotz", 0.0f);
        c.cap = r.vec("cap");
        c.fuel = r.num_or("fuel", 0.5f);
        c.owner = r.flag_or("owner", false);
        c.wreck = r.flag_or("wreck", false);
        return c;
    });
    return d;
}

// Lists are written even when empty, optional parts only when set. An empty py and a length of 0
// are left out, which is the state from_json gives for absent keys.
json PrologueData::to_json() const {
    json j = json::object();
    if (road) {
        json r = {{"px", road->px}, {"pz", road->pz}};
        if (!road->py.empty()) r["py"] = road->py;
        if (road->length > 0) r["length"] = road->length;
        r["S"] = json::object();
        for (const auto& [name, s] : road->S) r["S"][name] = s;
        j["road"] = r;
    }
    // Starting from json::array() makes an empty list come out as [] and not null. Each such
    // reference is filled before the next key is added to j, so none is used after j has grown.
    json& obs = j["obstacles"] = json::array();
    for (const ObstacleRecord& o : obstacles) {
        // The cases match those in from_json. The last one writes o.type itself, so an unusual
        // name survives the round trip.
        if (o.is_circle())
            obs.push_back({{"type", "circle"}, {"x", o.x}, {"z", o.z}, {"r", o.r}});
        else if (o.is_aabb())
            obs.push_back(
                {{"type", "aabb"}, {"x0", o.x0}, {"x1", o.x1}, {"z0", o.z0}, {"z1", o.z1}});
        else
            obs.push_back({{"type", o.type},
                           {"x", o.x},
                           {"z", o.z},
                           {"hx", o.hx},
                           {"hz", o.hz},
                           {"yaw", o.yaw}});
    }
    json& hz = j["hazards"] = json::array();
    for (const HazardRecord& h : hazards) {
        json e = {{"kind", h.kind}, {"s", h.s}, {"d", h.d}, {"r", h.r}};
        // Other kinds get the default 7.2 when read back.
        if (h.kind == "bump") e["half"] = h.half;
        hz.push_back(e);
    }
    json& cn = j["cones"] = json::array();
    for (const glm::vec3& c : cones) cn.push_back(vec_json(c));
    if (repair_closed) j["repairClosed"] = {{"s0", repair_closed->s0}, {"s1", repair_closed->s1}};
    json& tls = j["tl"] = json::array();
    for (const TrafficLightRecord& t : tl)
        tls.push_back({{"dir", t.dir}, {"pos", vec_json(t.pos)}, {"yaw", t.yaw}});
    json& sts = j["stations"] = json::array();
    for (const StationRecord& s : stations) {
        json e = {{"kind", s.kind},
                  {"F",
                   {{"o", vec_json(s.F.o)},
                    {"t", vec_json(s.F.t)},
                    {"right", vec_json(s.F.right)},
                    {"ya", s.F.ya}}},
                  {"brand",
                   {{"name", s.brand.name},
                    {"bg", s.brand.bg},
                    {"fg", s.brand.fg},
                    {"acc", s.brand.acc}}}};
        e["pumps"] = json::array();
        for (const StationPump& p : s.pumps)
            e["pumps"].push_back(
                {{"pos", vec_json(p.pos)}, {"spot", vec_json(p.spot)}, {"working", p.working}});
        if (s.shop_rect)
            e["shopRect"] = {{"al0", s.shop_rect->al0},
                             {"al1", s.shop_rect->al1},
                             {"ac0", s.shop_rect->ac0},
                             {"ac1", s.shop_rect->ac1}};
        if (s.vendor)
            e["vendor"] = {{"pos", vec_json(s.vendor->pos)}, {"ask", vec_json(s.vendor->ask)}};
        if (s.toilet)
            e["toilet"] = {{"pos", vec_json(s.toilet->pos)}, {"door", vec_json(s.toilet->door)}};
        if (s.door_center) e["doors"] = {{"center", vec_json(*s.door_center)}};
        sts.push_back(e);
    }
    json& pk = j["parked"] = json::array();
    for (const ParkedCarRecord& c : parked)
        pk.push_back({{"pos", vec_json(c.pos)},
                      {"dims", {{"L", c.L}, {"W", c.W}, {"H", c.H}}},
                      {"yaw", c.yaw},
                      {"rotz", c.rotz},
                      {"cap", vec_json(c.cap)},
                      {"fuel", c.fuel},
                      {"owner", c.owner},
                      {"wreck", c.wreck}});
    return j;
}

PrologueData read_prologue_data(const engine::Files& files) {
    auto text = files.read_game_file(PrologueStore::PATH);
    if (!text) {
        log_warn(TAG, "%s is missing: no prologue data", PrologueStore::PATH);
        return {};
    }
    // Text that does not parse becomes a null json, which from_json handles like any other
    // non-object.
    auto root = engine::parse_json(*text);
    return PrologueData::from_json(root ? *root : json(), PrologueStore::PATH);
}

const PrologueData& PrologueStore::data(const engine::Files& files) {
    // _data is filled even when the result is empty, so a missing file is tried and warned about
    // once. The returned reference points into _data: set() changes what it shows, and after
    // clear() it must not be used.
    if (!_data) _data = read_prologue_data(files);
    return *_data;
}

// Later data() calls return this and leave the file alone until clear().
void PrologueStore::set(PrologueData data) {
    _data = std::move(data);
}

// Measures against `road`, not data.road, so it also works when the file gave no road. Indices in
// the lines count loaded records, not the file's entries.
std::vector<std::string> validate_prologue_data(const PrologueData& data, const Road& road) {
    std::vector<std::string> out;
    auto say = [&out](std::string line) { out.push_back(std::move(line)); };
    constexpr float MAX_CIRCLE = 4.85f;
    const float spot_lat = L::ROAD.rail_d - 1.15f;
    for (size_t i = 0; i < data.obstacles.size(); ++i)
        if (data.obstacles[i].is_circle() && data.obstacles[i].r > MAX_CIRCLE)
            say("obstacles[" + std::to_string(i) + "]: circle of " +
                std::to_string(data.obstacles[i].r) + " m");
    for (size_t i = 0; i < data.stations.size(); ++i)
        for (size_t k = 0; k < data.stations[i].pumps.size(); ++k) {
            const glm::vec3& spot = data.stations[i].pumps[k].spot;
            RoadProjection p = road.project({spot.x, spot.z});
            // abs covers both sides of the road. The 1e-3 lets through a spot on the limit that
            // rounding puts 0.0004 over.
            if (std::abs(p.lat) > spot_lat + 1e-3f)
                say("stations[" + std::to_string(i) + "].pumps[" + std::to_string(k) +
                    "]: spot at lat " + std::to_string(p.lat));
        }
    auto repair = road.S.find("repair");
    for (size_t i = 0; i < data.cones.size(); ++i) {
        RoadProjection p = road.project({data.cones[i].x, data.cones[i].z});
        if (repair == road.S.end() || std::abs(p.s - repair->second) > 90.0f)
            say("cones[" + std::to_string(i) + "]: at s " + std::to_string(p.s) +
                ", not within 90 m of repair");
    }
    for (size_t i = 0; i < data.hazards.size(); ++i) {
        const HazardRecord& h = data.hazards[i];
        // The limits themselves pass: s = 0, s = road.total and |d| = half. Only the centre is
        // tested, so r may reach past the edge.
        if (h.s < 0 || h.s > road.total || std::abs(h.d) > L::ROAD.half)
            say("hazards[" + std::to_string(i) + "]: off the road");
    }
    // Spells out the good case and negates it: 0 to road.total is accepted, s0 = s1 is reported.
    // No closure at all is fine.
    if (data.repair_closed &&
        !(data.repair_closed->s0 < data.repair_closed->s1 && data.repair_closed->s0 >= 0 &&
          data.repair_closed->s1 <= road.total))
        say("repairClosed: not a stretch of the road");
    return out;
}

}  // namespace game
