#pragma once
// The flat's water fixtures: taps and the bath, and the toilet.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/objects/sim_fixture.h"

namespace engine {
class Node;
class Node3D;
}  // namespace engine

namespace game {

class SoundHandle;

// A tap over a basin: running, it fills the basin in "fillTime" seconds and then overflows
// into its room. Record keys: "o" {"kind" ("tub", "sink"; anything else: a basin that keeps
// its water), "basin" {"x0", "x1", "y0", "y1", "z0", "z1"}, "fillTime", "room"}; "handle"
// (node), "tip" (position), "stream" and "water" (optional nodes; made at the first step when
// missing and the hub has a world root).
class Faucet : public SimFixture {
public:
    static constexpr double SINK_DRAIN = 6.0;  // seconds from full to empty

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    void update(double dt) override;
    engine::json state_json() const override { return {{"on", on}, {"level", level}}; }
    engine::json net_state() const override { return {{"on", on}, {"lv", level}}; }
    void apply_net_state(const engine::json& s, Net& net) override;

    bool is_tub() const { return _kind == "tub"; }
    double fill_time() const { return _fill_time; }
    const std::string& room() const { return _room; }
    glm::vec3 overflow_point() const;

    bool on = false;
    double level = 0.0;  // basin fill 0..1

protected:
    void _init_fixture() override;

private:
    void _make_visuals();

    std::string _kind, _room;
    double _fill_time = 10.0;
    glm::vec3 _b0{0.0f}, _b1{0.0f};  // basin box: x0 y0 z0, x1 y1 z1
    glm::vec3 _tip{0.0f};
    engine::Node3D* _handle = nullptr;
    engine::Node3D* _stream = nullptr;
    engine::Node3D* _surface = nullptr;
    std::shared_ptr<SoundHandle> _water_loop;
    bool _visuals_made = false;
};

// Flushes; broken by blows or heavy props it becomes a fountain that floods the bathroom
// for the rest of the day. Record keys: "pos", "group" (node), "water" (optional node of the
// bowl's water), "col" and "col2" (collider references).
class Toilet : public SimFixture {
public:
    static constexpr double HP = 9.0;
    static constexpr double FLUSH_T = 3.0;
    static constexpr double FORCE_BREAK = 1500.0;
    static constexpr double FOUNTAIN = 2.2;  // units per second into the bathroom

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    void on_contact_force(double force, PropLike* other) override;
    void update(double dt) override;
    engine::json state_json() const override { return {{"broken", broken}, {"hp", hp}}; }
    engine::json net_state() const override { return {{"b", broken}}; }
    void apply_net_state(const engine::json& s, Net& net) override;
    void do_break();

    glm::vec3 pos{0.0f};
    double hp = HP;
    bool broken = false;
    double flush_t = 0.0;

protected:
    void _init_fixture() override;

private:
    engine::Node3D* _group = nullptr;
    engine::Node3D* _bowl = nullptr;
    float _water_y0 = 0.3f;
    float _spin = 0.0f;
    std::shared_ptr<SoundHandle> _fountain;
};

}  // namespace game
