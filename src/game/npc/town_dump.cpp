// The town core's records as the state dump shows them.
#include "game/npc/town_core.h"

namespace game {

namespace {

// Builds a JSON snapshot of the clock, settings, residents and dog without changing any of them.
// Optional values that are unset appear as null, so the keys of a resident or the dog are the same
// whatever its state; the small helpers turn optional strings and 2D points into JSON values.
engine::json opt(const std::optional<std::string>& s) {
    return s ? engine::json(*s) : engine::json();
}

engine::json pt(const glm::dvec2& p) {
    return {p.x, p.y};
}

}  // namespace

engine::json TownCore::dump() const {
    engine::json npcs = engine::json::array();
    for (const ResidentRecord& r : _npcs) {
        // Starts as an object so that a resident angry at nobody shows {} and not null.
        engine::json anger_by = engine::json::object();
        for (const auto& [id, a] : r.anger_by) anger_by[id] = a;
        // Stays null unless the resident holds a seat; the task below works the same way.
        engine::json seat;
        if (r.seat)
            seat = {{"seat", pt(r.seat->seat)}, {"app", pt(r.seat->app)}, {"yaw", r.seat->yaw}};
        engine::json task;
        if (r.task) task = {{"kind", r.task->kind}, {"phase", r.task->phase}};
        npcs.push_back({{"n", r.n},
                        {"type", r.type},
                        {"pos", {r.x, r.y, r.z}},
                        {"yaw", r.yaw},
                        {"mode", r.mode},
                        {"anim", r.anim},
                        {"one", opt(r.one)},
                        {"speed", r.speed},
                        {"hp", r.hp},
                        {"alive", r.alive},
                        {"removed", r.removed},
                        {"anger", r.anger},
                        {"angerBy", anger_by},
                        {"grudge", opt(r.grudge)},
                        {"aggro", r.aggro},
                        {"carrier", opt(r.carrier)},
                        {"seat", seat},
                        {"si", r.si},
                        {"rounds", r.rounds},
                        {"task", task}});
    }
    // The home point is null until the dog has first had to wait without an owner it can follow.
    engine::json dog = {{"pos", {_dog.x, _dog.y, _dog.z}},
                        {"anim", _dog.anim},
                        {"chaseP", opt(_dog.chase_p)},
                        {"barkN", _dog.bark_n},
                        {"home", _dog.home ? pt(*_dog.home) : engine::json()}};
    return {{"t", _t}, {"aggro", _aggro}, {"fines", _fines}, {"npcs", npcs}, {"dog", dog}};
}

}  // namespace game
