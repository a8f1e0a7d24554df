// The body sounds wired to the hub's player: breathing by fatigue and game state, and steps
// on the stairs while moving up or down.
#include <gtest/gtest.h>

#include "game/audio/ambient.h"
#include "game/audio/audio_fixture.h"
#include "game/audio/music.h"
#include "game/audio/tracks.h"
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

namespace {

engine::json zone_manifest() {
    engine::json s = engine::json::object();
    for (const char* id : {"amb/yard", "amb/cabin", "amb/shop"})
        s[id] = entry(id, {{"loop", true}});
    for (const auto& [name, def] : game::instruments())
        for (int k : def.keys) {
            std::string id = def.prefix + std::to_string(k);
            s[id] = entry(id, {{"cat", "music"}, {"loop", def.held}});
        }
    for (const auto& [letter, id] : game::drums()) s[id] = entry(id, {{"cat", "music"}});
    return s;
}

bool playing(const AudioFixture& f, const char* id) {
    for (const auto& v : f.voices_of(id))
        if (!v.stopping) return true;
    return false;
}

}  // namespace

TEST(MainAudio, the_cabin_holds_while_the_hubs_player_drives_over_every_place) {
    player_test::World w;
    AudioFixture f(zone_manifest(), 2.0);
    game::MainAudio::register_zones(*w.game, *f.audio);
    game::Player& p = w.spawn({0, 0.05f, 0}, 0);
    f.audio->set_listener({1.2f, 4.0f, -26.0f});  // in the stairwell: cabin outranks it
    f.frames(30);
    EXPECT_EQ(f.audio->zone().name, "stairwell");
    p.driving = true;
    f.frames(30);
    EXPECT_EQ(f.audio->zone().name, "cabin");
    EXPECT_EQ(f.audio->zone().preset, "cabin");
    EXPECT_EQ(f.audio->ambient().scene(), "cabin");
    f.frames(60 * 3);  // the next bed check
    EXPECT_TRUE(playing(f, "amb/cabin"));
    p.driving = false;
    f.frames(60 * 3);
    EXPECT_EQ(f.audio->zone().name, "stairwell");
    EXPECT_FALSE(playing(f, "amb/cabin"));
    // With no player in the hub (the scene is gone) the cabin never holds.
    w.main->detach_child(w.player).reset();
    w.player = nullptr;
    f.frames(10);
    EXPECT_EQ(f.audio->zone().name, "stairwell");
}

TEST(MainAudio, the_shop_plays_its_muzak_where_it_was_entered_until_it_is_left) {
    AudioFixture f(zone_manifest(), 1.0);
    bool in_shop = false;
    f.audio->add_zone({"yard", "street", "yard", 0, [](const glm::vec3&) { return true; }});
    f.audio->add_zone({"shop", "shop", "shop", 90, [&](const glm::vec3&) { return in_shop; }});
    const glm::vec3 door{4.0f, 0.0f, 2.0f};
    f.audio->set_listener(door);
    f.frames(10);
    EXPECT_EQ(f.audio->music().dump_state()["speakers"].size(), 0u);
    in_shop = true;
    f.frames(60);
    EXPECT_EQ(f.audio->music().dump_state()["speakers"], (engine::json{"shop"}));
    f.audio->set_listener({9.0f, 0.0f, 2.0f});  // walking on: the speaker stays by the door
    f.frames(60 * 2);
    // Its notes play on the Speaker bus, placed where the shop was entered, with reference
    // factor 6.
    const engine::audio::BusId bus = f.mixer.find_bus("Speaker");
    ASSERT_NE(bus, engine::audio::NO_BUS);
    int notes = 0;
    for (const auto& v : f.mixer.voices())
        if (v.bus == bus && v.clip) {
            ++notes;
            EXPECT_TRUE(v.positional);
            EXPECT_FLOAT_EQ(v.position.x, door.x);
            EXPECT_FLOAT_EQ(v.ref_distance, 1.6f * 6.0f);  // reference factor 6
        }
    EXPECT_GT(notes, 0);
    in_shop = false;
    f.frames(60);
    EXPECT_EQ(f.audio->music().dump_state()["speakers"].size(), 0u);
    EXPECT_EQ(f.audio->music().dump_state()["players"], 0);
    f.frames(90);  // the last hits, scheduled 0.15 s ahead, ring out
    for (const auto& v : f.mixer.voices()) EXPECT_NE(v.bus, bus) << v.clip->name();
}
