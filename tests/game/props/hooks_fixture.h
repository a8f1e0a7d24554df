#pragma once
// The prop world with what the items' behaviour reaches: the game's generated models, the
// pockets, a HUD that records toasts, the lamp pool over a render world, the water of the
// flat, a carpet keeper, a recording loop maker and the hall's floor at the flat's height.
#include <memory>
#include <string>
#include <vector>

#include "../fakes.h"
#include "engine/audio/mixer.h"
#include "engine/render/render_world.h"
#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/layout.h"
#include "game/objects/carpet_cloth.h"
#include "game/player/inventory.h"
#include "game/systems/water_system.h"
#include "game/world/lamp_pool.h"
#include "prop_fixture.h"

namespace props_test {

// A loop handle that counts its stops.
class CountingHandle : public game::SoundHandle {
public:
    explicit CountingHandle(game::Audio& a) : SoundHandle(a, {}, 0.5, true, "radio", true) {}
    void stop(double) override {
        ++stops;
        mark_ended();
    }
    bool ended() const override { return stops > 0; }
    int stops = 0;
};

class HooksWorld : public PropWorld {
public:
    static constexpr float HALL_Y = game::L::APT_Y;
    inline static const glm::vec3 HALL{10.0f, HALL_Y, -21.5f};

    HooksWorld()
        : PropWorld(VALMORA_GAME_DIR),
          audio(files, rng, mixer),
          lamps(render, &mats, &rng),
          water(nullptr),
          carpets(env) {
        game.set(game::Slot::hud, &hud);
        game.set(game::Slot::inventory, &inventory);
        game.set(game::Slot::lamps, &lamps);
        game.set(game::Slot::water, &water);
        env.render = &render;
        env.carpets = &carpets;
        env.loop = [this](const std::string& name, const engine::json& opts) {
            loops.push_back({name, opts});
            auto h = std::make_shared<CountingHandle>(audio);
            handles.push_back(h);
            return std::shared_ptr<game::SoundHandle>(h);
        };
        add_static_box({10.6f, HALL_Y - 0.5f, -21.5f}, {4.4f, 0.5f, 3.5f});  // the hall's floor
    }

    // Nodes drawn into the render world (the bucket labels) leave it before it goes.
    ~HooksWorld() { tree.reset(); }

    int toasts(const std::string& text) const {
        int n = 0;
        for (auto& l : hud.lines) n += l.find(text) != std::string::npos;
        return n;
    }
    // Counts an event on the hub's bus.
    int* count_event(const std::string& name) {
        counters.push_back(std::make_unique<int>(0));
        int* c = counters.back().get();
        game.on(nullptr, name, [c](const game::EventData&) { ++*c; });
        return c;
    }

    engine::audio::Mixer mixer;
    game::Audio audio;
    engine::render::RenderWorld render;
    game::LampPool lamps;
    game::WaterSystem water;
    game::Inventory inventory;
    fakes::FakeHud hud;
    game::CarpetKeeper carpets;
    std::vector<PlayedSound> loops;
    std::vector<std::shared_ptr<CountingHandle>> handles;
    std::vector<std::unique_ptr<int>> counters;
};

}  // namespace props_test
