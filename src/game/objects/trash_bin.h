#pragma once
#include <algorithm>
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "game/objects/fixture.h"

namespace engine {
class Rng;
class Node;
class Node3D;
}  // namespace engine

namespace game {

class Game;
class MatsStore;

// A yard trash bin ("TrashBin"): each rummage takes 0.9 s and throws out a piece of junk, or,
// once a day with chance 0.18 a rummage, a live cat. Keys of its record: "group" (its node)
// and "left" (rummages left at start; 0 when missing).
class TrashBin : public Fixture {
public:
    static constexpr double RUMMAGE_TIME = 0.9;
    static constexpr double CAT_CHANCE = 0.18;
    // The finds, drawn with equal chance.
    static constexpr std::array<const char*, 8> JUNK = {"boot", "banana", "bottle", "newspaper",
                                                        "fish", "ticket", "bread",  "sock"};

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    // "use": false while a rummage runs; with nothing left a remark; else a rummage. Other
    // kinds: false.
    bool interact(const std::string& kind) override;

    // The find of a finished rummage (called 0.9 s after the use).
    void finish_rummage();
    // Where the finds come out: 1.3 m up and 0.8 m out along the bin's forward (+z).
    glm::vec3 find_point() const;

    // A cat of five primitive meshes that jumps out at pos, runs off and is gone after 4 s.
    // Null without a world root in the hub.
    static engine::Node3D* spawn_cat(Game& game, MatsStore& mats, const glm::vec3& pos,
                                     engine::Rng& rng, SoundSink* sounds = nullptr);

    int left = 0;
    bool busy = false;
    void apply_state(int rummages_left) { left = std::max(0, rummages_left); }
    engine::json state_json() const override { return {{"left", left}, {"busy", busy}}; }
    engine::json net_state() const override { return {{"l", left}}; }
    void apply_net_state(const engine::json& s, Net& net) override;

protected:
    void _init_fixture() override;

private:
    engine::Node* _group = nullptr;
};

}  // namespace game
