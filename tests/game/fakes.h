/*
 * Records what the tested code sends out and answers ray casts from a list that the test fills in.
 * Calls are stored as short strings in order of arrival, so a test compares text and needs no real
 * HUD, sound device or physics world. The ray space ignores geometry: whether a body is hit
 * depends on its distance, layer, area flag and id, whichever way the ray points.
 */
#pragma once
// Small stand-ins for the subsystems the core services talk to.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/core/phys.h"
#include "game/core/sinks.h"

namespace fakes {

// A ray space over a fixed list of bodies lying along every ray at given distances.
class FakeSpace : public game::RaySpace {
public:
    // The node is not owned, and a hit carries only a weak reference to it. Unless told otherwise
    // a body is solid and on the WORLD layer.
    struct Body {
        uint64_t id;
        engine::Node* node;
        float distance;
        uint32_t layer = game::Phys::WORLD;
        bool area = false;
    };
    std::vector<Body> bodies;
    // Mutable because cast_ray is const. Misses are counted as well as hits.
    mutable int casts = 0;

    std::optional<game::SpaceHit> cast_ray(const glm::vec3& origin, const glm::vec3& dir,
                                           float max_dist, uint32_t mask,
                                           std::span<const uint64_t> exclude,
                                           bool hit_areas) const override {
        ++casts;
        const Body* best = nullptr;
        for (const Body& b : bodies) {
            // A body at exactly max_dist can still be hit; one that shares no layer bit with the
            // mask cannot.
            if (!(b.layer & mask) || b.distance > max_dist) continue;
            if (b.area && !hit_areas) continue;
            if (std::find(exclude.begin(), exclude.end(), b.id) != exclude.end()) continue;
            // The comparison is strict, so of two bodies at the same distance the earlier in the
            // list wins.
            if (!best || b.distance < best->distance) best = &b;
        }
        if (!best) return std::nullopt;
        game::SpaceHit h;
        h.body_id = best->id;
        h.collider = engine::WeakRef<engine::Node>(best->node);
        // The distance is applied to dir as given, so the point agrees with h.distance only when
        // dir has unit length.
        h.point = origin + dir * best->distance;
        h.normal = -dir;
        h.distance = best->distance;
        h.is_area = best->area;
        h.layer = best->layer;
        return h;
    }
};

class FakeHud : public engine::Object, public game::HudSink {
public:
    std::vector<std::string> lines;
    void say(const std::string& text, const std::string& speaker, double) override {
        lines.push_back("say:" + speaker + ":" + text);
    }
    void toast(const std::string& text, const std::string& kind) override {
        lines.push_back("toast:" + kind + ":" + text);
    }
};

class FakeAudio : public game::SoundSink {
public:
    std::vector<std::string> played;
    void play(const std::string& name, const engine::json&) override { played.push_back(name); }
};

// A prop node with a definition kind and task that records what reaches it.
class FakeProp : public engine::Node3D, public game::PropLike {
public:
    explicit FakeProp(std::string kind = "", std::string task = "")
        : engine::Node3D("Prop"), kind(std::move(kind)), task(std::move(task)) {}
    std::string kind, task;
    std::vector<std::string> calls;

    engine::Object& prop_object() override { return *this; }
    std::string prop_kind() const override { return kind; }
    std::string prop_task() const override { return task; }
    // Announces three hooks, though extinguish, owner_push and item_interact record their calls
    // too.
    uint32_t hooks() const override { return INTERACT | ON_HIT | IGNITE; }
    bool interact(const std::string& k) override {
        calls.push_back("interact:" + k);
        return true;
    }
    void on_hit(double damage, const glm::vec3&, const glm::vec3&, const std::string& k) override {
        // The cast drops the fraction: damage 12.9 is logged as 12.
        calls.push_back("hit:" + std::to_string(int(damage)) + ":" + k);
    }
    void ignite() override { calls.push_back("ignite"); }
    void extinguish() override { calls.push_back("extinguish"); }
    void owner_push(const glm::vec3& impulse, const glm::vec3&) override {
        // Only the x part of the impulse is kept, cut to a whole number.
        calls.push_back("push:" + std::to_string(int(impulse.x)));
    }
    bool item_interact(const std::string& k) override {
        calls.push_back("item:" + k);
        return true;
    }
};

}  // namespace fakes
