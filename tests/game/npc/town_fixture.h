#pragma once
// A town core on a map of its own (empty unless a test builds one), with item definitions
// of the test's choosing, the diagnostic lines it printed and every event it emitted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/core/item_defs.h"
#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

class TownTest : public ::testing::Test {
protected:
    void SetUp() override { map.build(engine::json::array()); }

    game::TownCore& make(const std::string& preset = "medium", uint64_t seed = 7) {
        core = std::make_unique<game::TownCore>(
            map, engine::Rng(seed),
            [this](const std::string& id) -> game::ItemDefRef {
                auto it = defs.find(id);
                return it == defs.end() ? nullptr : it->second;
            },
            [this](const std::string& line) { lines.push_back(line); }, preset);
        events.clear();
        lines.clear();
        return *core;
    }
    void def(const std::string& id, float mass, const std::string& kind = "",
             engine::json npc_hit = {}) {
        auto d = std::make_shared<game::ItemDef>();
        d->id = id;
        d->mass = mass;
        d->kind = kind;
        d->npc_hit = std::move(npc_hit);
        defs[id] = d;
    }
    game::ResidentRecord& npc(int n) { return core->npcs()[size_t(n)]; }
    void drain() {
        for (engine::json& e : core->take_events()) events.push_back(std::move(e));
    }
    void step(double seconds) {
        for (int i = 0, n = int(seconds / 0.05 + 0.5); i < n; ++i) {
            core->step(0.05);
            drain();
        }
    }
    void in(const engine::json& m, const std::string& pid = "me") {
        core->input(pid, game::TownInput::from_json(m));
        drain();
    }
    // The events of a kind ("say" also by speech kind), optionally of one record.
    std::vector<engine::json> of(const std::string& k, int n = -1,
                                 const std::string& c = "") const {
        std::vector<engine::json> out;
        for (const engine::json& e : events)
            if (e.value("k", "") == k && (n < 0 || e.value("n", -1) == n) &&
                (c.empty() || e.value("c", "") == c || e.value("s", "") == c))
                out.push_back(e);
        return out;
    }
    // Faces resident n toward -z and puts it at (x, z): a blow along +z comes from the front.
    void place(int n, double x, double z, double yaw = engine::pi<double>) {
        npc(n).x = x;
        npc(n).z = z;
        npc(n).yaw = yaw;
    }

    game::TownMap map;
    std::map<std::string, game::ItemDefRef> defs;
    std::vector<std::string> lines;
    std::vector<engine::json> events;
    std::unique_ptr<game::TownCore> core;
};
