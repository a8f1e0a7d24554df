// The body sounds wired to the hub's player: breathing by fatigue and game state, and steps
// on the stairs while moving up or down.
#include <gtest/gtest.h>

#include "game/audio/audio_fixture.h"
#include "game/main/main_audio.h"
#include "game/player/player_world.h"

using audio_test::AudioFixture;
using audio_test::entry;

namespace {

engine::json body_manifest() {
    engine::json s = engine::json::object();
    for (const char* id : {"step/concrete", "step/stairs", "foley/cloth", "voice/breath_gasp",
                           "voice/breath_run", "voice/breath_calm", "voice/cough"})
        s[id] = entry(id);
    return s;
}

}  // namespace

TEST(MainAudio, the_hubs_player_breathes_by_fatigue_only_while_playing) {
    player_test::World w;
    AudioFixture f(body_manifest(), 0.2);
    game::MainAudio::wire_player(*w.game, *f.audio);
    f.audio->add_zone({"quiet", "street", "none", 0, [](const glm::vec3&) { return true; }});
    game::Player& p = w.spawn({0, 0.05f, 0}, 0);
    p.fatigue = 95;

    w.game->state = game::GameState::paused;
    f.frames(60 * 3);
    EXPECT_TRUE(f.voices_of("voice/breath_gasp").empty());

    w.game->state = game::GameState::playing;
    bool heard = false;
    for (int i = 0; i < 60 * 3 && !heard; ++i) {
        f.frames(1);
        heard = !f.voices_of("voice/breath_gasp").empty();
    }
    EXPECT_TRUE(heard);  // the first after at most 2 s

    // Without a player (the scene is gone) nothing breathes.
    w.main->detach_child(w.player).reset();
    w.player = nullptr;
    f.frames(60 * 2);
    f.mixer.stop_all();
    f.frames(60 * 2);
    EXPECT_TRUE(f.voices_of("voice/breath_gasp").empty());
}

TEST(MainAudio, a_step_in_the_stairwell_is_a_stairs_step_only_while_climbing) {
    player_test::World w;
    AudioFixture f(body_manifest(), 0.2);
    game::MainAudio::wire_player(*w.game, *f.audio);
    game::Player& p = w.spawn({0.0f, 3.05f, -26.0f}, 0);  // in the well of the stairs
    struct Case {
        float vy;
        const char* id;
    };
    for (const Case& c : {Case{0.2f, "step/stairs"}, Case{0.0f, "step/concrete"}}) {
        SCOPED_TRACE(c.id);
        f.mixer.stop_all();
        p.vel = {0.0f, c.vy, 0.0f};
        f.audio->player_audio().footstep();
        EXPECT_EQ(f.voices_of(c.id).size(), 1u);
    }
}
