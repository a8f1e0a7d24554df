/*
 * Maps group names to layer and mask pairs and turns a physics space's nearest hit into the record
 * game code reads. The name table also serves the templated apply(), which reports a failed lookup
 * through the logging helper here.
 */
#include "game/core/phys.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/u.h"

namespace game {

std::optional<CollisionGroup> Phys::group(std::string_view name) {
    if (name == "world") return CollisionGroup{WORLD, 0xFFFF};
    // Apart from the world, whose mask covers npc while npc omits WORLD, groups that meet name
    // each other in both masks, so change them in pairs.
    if (name == "player") return CollisionGroup{PLAYER, WORLD | PROP | NPC};
    if (name == "prop")
        return CollisionGroup{PROP, WORLD | PLAYER | PROP | HELD | DEBRIS | NPC | RAGDOLL};
    if (name == "held") return CollisionGroup{HELD, WORLD | PROP | DEBRIS | NPC | RAGDOLL};
    if (name == "debris") return CollisionGroup{DEBRIS, WORLD | PROP | HELD | DEBRIS | RAGDOLL};
    if (name == "npc") return CollisionGroup{NPC, PROP | PLAYER | HELD};
    if (name == "ragdoll") return CollisionGroup{RAGDOLL, WORLD | PROP | HELD | DEBRIS};
    return std::nullopt;
}

void Phys::_report_unknown_group(std::string_view name) {
    // The copy supplies the terminating zero that %s needs; a string_view need not have one.
    log_error("phys", "no collision group '%s'", std::string(name).c_str());
}

std::optional<RayHit> Phys::raycast(const RaySpace* space, const glm::vec3& origin,
                                    const glm::vec3& dir, float max_dist, uint32_t mask,
                                    std::span<const uint64_t> exclude) {
    if (!space) return std::nullopt;
    // The ray ends at dir times max_dist, so a dir of length 2 with max_dist 5 reaches 10 units.
    auto hit = space->cast_ray(origin, dir, max_dist, mask, exclude, false);
    // A space that reports an area anyway is treated as a miss: game rays never stop on them.
    if (!hit || hit->is_area) return std::nullopt;
    RayHit r;
    r.position = r.point = hit->point;
    r.normal = hit->normal;
    r.collider = hit->collider;
    r.collider_id = r.rid = hit->body_id;
    r.shape = hit->shape;
    r.distance = hit->distance;
    return r;
}

double Phys::damp(double a, double b, double lambda, double dt) {
    return U::damp(a, b, lambda, dt);
}

}  // namespace game
