// The acoustic zones against the real game: the listener is carried from the spawn in the
// yard to the stairwell, the flat's hall and its bathroom, and each place sets its zone,
// its reverb preset and its ambience beds.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "support/game_run.h"

using engine::json;
namespace js = engine::js;

TEST(AudioZones, the_yard_stairwell_hall_and_bathroom_each_set_their_zone) {
    test_support::GameRun run("audio_zones");
    auto at = [](double t, json pos) {
        return json{{"t", t}, {"cmd", "teleport"}, {"pos", pos}, {"yaw_deg", 0}, {"pitch_deg", 0}};
    };
    auto dump = [](double t, const char* file) {
        return json{{"t", t}, {"cmd", "dump"}, {"file", file}};
    };
    json script = json::array({
        dump(1.5, "yard.json"),
        at(2.0, {0.0, 3.05, -20.5}),  // a landing of the stairwell, storey 2
        dump(4.0, "stairwell.json"),
        at(4.5, {10.0, 6.05, -21.5}),  // the flat's hall
        dump(6.5, "hall.json"),
        at(7.0, {4.0, 6.05, -27.5}),  // the bathroom
        dump(9.0, "bathroom.json"),
    });
    ASSERT_TRUE(run.play(script, 9.5));

    struct Case {
        const char* file;
        const char* zone;
        double room_size, wet, predelay_ms;
        const char* bed;  // null: no bed
    };
    const Case cases[] = {
        {"yard.json", "yard", -1, 0.12, -1, "amb/yard"},
        {"stairwell.json", "stairwell", 0.6875, 0.42, 8, "amb/stairwell"},
        {"hall.json", "apartment", 0.140625, 0.12, 4, "amb/apartment"},
        {"bathroom.json", "bathroom", 0.3125, 0.35, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        json a = js::obj(run.at(c.file), "audio");
        EXPECT_EQ(js::str(a, "zone", ""), c.zone);
        EXPECT_EQ(js::str(a, "preset", ""), c.zone);
        json rv = js::obj(a, "reverb");
        // The yard before any change keeps the bus set-up's wet; its size is ours to choose.
        if (c.room_size >= 0) {
            EXPECT_NEAR(js::num(rv, "room_size", -1), c.room_size, 1e-4);
        }
        EXPECT_NEAR(js::num(rv, "wet", -1), c.wet, 1e-4);
        if (c.predelay_ms >= 0) {
            EXPECT_NEAR(js::num(rv, "predelay_ms", -1), c.predelay_ms, 1e-4);
        }
        json beds = js::obj(a, "beds");
        if (c.bed)
            EXPECT_TRUE(beds.contains(c.bed)) << beds.dump();
        else
            EXPECT_TRUE(beds.empty()) << beds.dump();
    }
}
