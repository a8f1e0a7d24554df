/*
 * Drives the prologue's extras (weather, drowsiness, cigarettes, fuel pumps, the tow, the E and G
 * keys) with no window or sound, and checks what they change and report. A rig joins them to a
 * real truck model, truck systems and windscreen, and to two recording objects: one holds the
 * money and health and answers questions such as whether the driver is on foot, the other collects
 * toasts, speech, sounds and loops. Tests set state directly, step at 60 Hz and read the records
 * back. The last test stands apart and looks up text keys in the i18n tables on disk.
 */
#include "game/prologue/pro_extras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/render/render_world.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/truck_systems.h"

namespace {

using engine::json;
using game::ExtrasInput;
using game::ProExtras;
constexpr double H = 1.0 / 60.0;

// The truck systems need a sink to be built. Theirs drops everything, so the records in Sink hold
// only what the extras sent.
struct NullSystemsSink : game::TruckSystemsSink {
    void sample(const std::string&, double, bool) override {}
    void loop(const std::string&, double, double, double) override {}
    void say(const std::string&, const std::string&) override {}
    void lamps(const std::map<std::string, float>&) override {}
};

// money() and spent() hand out references, so the extras write cash and paid in place. Exits,
// fines and respawns are only recorded: a fine leaves cash as it was.
struct Host : game::ExtrasHost {
    int cash = 1500, paid = 0;
    bool foot = false, ring = false, roof = false;
    int exits = 0, respawns = 0;
    std::vector<std::pair<std::string, int>> fines;
    float health = 100;
    int& money() override { return cash; }
    int& spent() override { return paid; }
    bool on_foot() const override { return foot; }
    bool ringing() const override { return ring; }
    void try_exit() override { ++exits; }
    void fine(const std::string& k, int v) override { fines.push_back({k, v}); }
    void respawn_at_checkpoint() override { ++respawns; }
    bool roof_over(const glm::vec3&, float) const override { return roof; }
    float* player_health() override { return &health; }
};

// Each toast adds one entry to toasts and one to vars, so the same index gives a message's key and
// its values.
struct Sink : game::ExtrasSink {
    std::vector<std::string> toasts, said, sounds;
    std::vector<json> vars;
    std::map<std::string, std::string> loops;  // key to the id playing
    int puffs = 0;
    void toast(const std::string& key, const std::string&, const json& v) override {
        toasts.push_back(key);
        vars.push_back(v);
    }
    void say(const std::string& key, const std::string&) override { said.push_back(key); }
    void sound(const std::string& id, double, std::optional<glm::vec3>, double) override {
        sounds.push_back(id);
    }
    void loop(const std::string& key, const std::string& id, double vol, double,
              std::optional<glm::vec3>) override {
        // A negative volume ends the loop and drops its key, so a count of 0 for a key means
        // stopped. Volume 0 would still count as playing.
        if (vol < 0)
            loops.erase(key);
        else
            loops[key] = id;
    }
    void puff(const glm::vec3&) override { ++puffs; }
    std::string text(const std::string& key, const json& v) const override {
        // Returns the key with its n appended, so prompts can be compared without a translation: n
        // = 52 gives "prologue.fuel.pump:52".
        return v.contains("n") ? key + ":" + v["n"].dump() : key;
    }
    int count(const std::vector<std::string>& list, const std::string& k) const {
        return int(std::count(list.begin(), list.end(), k));
    }
};

game::StationRecord station(std::vector<game::StationPump> pumps, const std::string& kind = "") {
    game::StationRecord s;
    s.kind = kind;
    s.pumps = std::move(pumps);
    return s;
}

// Members are built in the order declared, so x has to stay below everything it refers to. The
// weather look's lambdas hold this rig's address, so a Rig must not be copied or moved.
struct Rig {
    game::DriveModel truck;
    NullSystemsSink sys_sink;
    engine::Rng rng{7};
    game::TruckSystems sys{truck, sys_sink, rng};
    game::Windscreen screen;
    Host host;
    Sink sink;
    engine::render::Environment env;
    float sun = 1.3f;
    ProExtras x{truck,
                sys,
                screen,
                host,
                sink,
                rng,
                game::WeatherLook{&env, [this] { return sun; }, [this](float e) { sun = e; }}};
    ExtrasInput in;

    Rig() {
        truck.st.active = true;
        // A working pump with its spot at the origin, a dead one 30 m on.
        x.setup({station({{{3, 0, 0}, {0, 0, 0}, true}, {{3, 0, 30}, {0, 0, 30}, false}})});
    }
    void run(double secs) {
        // Rounds the step count, since a quotient just under a whole number would lose a step if
        // cut off: 0.2 s is 12 steps.
        for (int i = 0; i < int(std::lround(secs / H)); ++i) step();
    }
    void step() {
        in.game_time += H;
        x.update(H, in);
        // Cleared after the update, so a press lasts exactly one step. e_held is left alone and
        // stays down until the test lets it go.
        in.g = in.e = false;
    }
    void press_g() {
        in.g = true;
        step();
    }
    void press_e() {
        in.e = true;
        step();
    }
};

TEST(ProExtras, the_setting_names_the_weather_else_it_is_drawn) {
    for (const char* w : {"clear", "rain", "fog", "night"}) {
        Rig r;
        r.x.begin(w);
        EXPECT_EQ(r.x.weather, w);
        EXPECT_EQ(r.sys.head, std::string(w) != "clear") << w;
        EXPECT_EQ(r.sink.toasts, std::vector<std::string>{std::string("prologue.weather.") + w});
    }
    // Odd seeds ask for "random" and even ones for "storm", a name outside the four; both must end
    // in a draw. Of 400 draws about 160 are clear (40%) and 80 night (20%).
    std::map<std::string, int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        Rig r;
        r.rng.reseed(uint64_t(seed));
        r.x.begin(seed % 2 ? "random" : "storm");
        ++seen[r.x.weather];
    }
    // Checked before the lookups below, because seen["clear"] would itself add a missing key.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen["clear"], 160, 40);
    EXPECT_NEAR(seen["night"], 80, 30);
}

TEST(ProExtras, each_weather_sets_its_look_and_the_hand_over_puts_the_start_back) {
    Rig r;
    const engine::render::Environment start = r.env;
    r.x.begin("rain");
    EXPECT_FLOAT_EQ(r.env.fog_density, start.fog_density * 1.6f);
    EXPECT_FLOAT_EQ(r.env.ambient_energy, start.ambient_energy * 0.75f);
    EXPECT_FLOAT_EQ(r.sun, 1.3f * 0.35f);
    EXPECT_FLOAT_EQ(r.truck.st.grip, 0.78f);
    EXPECT_TRUE(r.x.rain_on);
    EXPECT_EQ(r.sink.loops["rain"], "weather/rain_window");
    // Fog replaces rain from the saved look, not from the rain's.
    r.x.set_weather("fog");
    // Taken from the rain's density, the factors would multiply to 1.6 * 3.2 = 5.12 times the
    // start. The floor of 0.018 decides when the start is below 0.005625.
    EXPECT_FLOAT_EQ(r.env.fog_density, std::max(start.fog_density * 3.2f, 0.018f));
    EXPECT_FLOAT_EQ(r.env.ambient_energy, start.ambient_energy);
    EXPECT_FALSE(r.x.rain_on);
    EXPECT_EQ(r.sink.loops.count("rain"), 0u);
    r.x.set_weather("night");
    // Night's energies are fixed numbers, not shares of the start's, so they hold whatever the
    // scene began with.
    EXPECT_FLOAT_EQ(r.env.ambient_energy, 0.14f);
    EXPECT_FLOAT_EQ(r.sun, 0.06f);
    EXPECT_NE(r.env.sky_top, start.sky_top);
    r.x.end();
    EXPECT_EQ(r.x.weather, "clear");
    EXPECT_FALSE(r.sys.head);
    EXPECT_EQ(r.env.sky_top, start.sky_top);
    EXPECT_EQ(r.env.ground_bottom, start.ground_bottom);
    EXPECT_EQ(r.env.fog_color, start.fog_color);
    EXPECT_FLOAT_EQ(r.env.fog_density, start.fog_density);
    EXPECT_FLOAT_EQ(r.env.ambient_energy, start.ambient_energy);
    EXPECT_FLOAT_EQ(r.sun, 1.3f);
}

// With no weather look given, set_weather still records the name but leaves the headlights as they
// were.
TEST(ProExtras, without_an_environment_only_the_weather_is_recorded) {
    Rig r;
    game::ProExtras bare{r.truck, r.sys, r.screen, r.host, r.sink, r.rng};
    bare.set_weather("night");
    EXPECT_EQ(bare.weather, "night");
    EXPECT_FALSE(r.sys.head);
}

// Sleep stays at zero for 120 s, then grows by 1/70 a second: 0.35 is reached 24.5 s later, at
// 144.5 s, and 1.0 at 190 s. The runs stop just before and just after each of these times.
TEST(ProExtras, drowsiness_comes_after_two_minutes_warns_once_and_fades_on_foot) {
    Rig r;
    r.x.begin("clear");
    r.run(120);
    EXPECT_LT(r.x.sleep, 0.001f);
    r.run(24.4);
    EXPECT_LT(r.x.sleep, 0.35f);
    EXPECT_TRUE(r.sink.said.empty());
    r.run(0.2);
    EXPECT_GT(r.x.sleep, 0.35f);
    EXPECT_EQ(r.sink.said, std::vector<std::string>{"prologue.sleep.warn"});
    r.run(45.3);
    EXPECT_LT(r.x.sleep, 1.0f);
    r.run(0.4);
    EXPECT_EQ(r.x.sleep, 1.0f);
    EXPECT_EQ(r.sink.said.size(), 1u);
    float darkest = 0;
    // Keeps the highest blink over 600 steps (10 s), since the lids need not be shut at the step
    // where the loop ends.
    for (int i = 0; i < 600; ++i) r.step(), darkest = std::max(darkest, r.x.blink);
    EXPECT_GT(darkest, 0.8f);
    r.host.foot = true;
    r.run(9);
    // Nine seconds on foot take 0.1 off, a rate of 1/90 a second, slower than it builds up at the
    // wheel.
    EXPECT_NEAR(r.x.sleep, 0.9f, 0.002f);
    // Coffee re-arms the warning; a respawn lowers it by 0.3.
    r.x.coffee();
    // Set by hand above the 0.35 threshold, so the next step warns again only if coffee cleared
    // the memory of the first warning.
    r.x.sleep = 0.5f;
    r.host.foot = false;
    r.step();
    EXPECT_EQ(r.sink.said.size(), 2u);
    r.x.on_respawn();
    EXPECT_NEAR(r.x.sleep, 0.2f, 0.001f);
}

// A press while one is burning must not use up another: 7.5 s after lighting it is ignored, and
// just past 8 s it lights the second. Each smoke costs one point of health, 21 to 20 here.
TEST(ProExtras, a_cigarette_wakes_the_driver_and_lasts_eight_seconds) {
    Rig r;
    r.press_g();
    EXPECT_EQ(r.sink.toasts, std::vector<std::string>{"prologue.shop.noCigs"});
    r.x.cigs = 2;
    r.x.sleep = 0.3f;
    r.host.health = 21;
    r.press_g();
    EXPECT_EQ(r.x.cigs, 1);
    EXPECT_EQ(r.x.sleep, 0.0f);
    EXPECT_EQ(r.host.health, 20.0f);
    EXPECT_EQ(r.sink.count(r.sink.sounds, "ignite"), 1);
    EXPECT_EQ(r.sink.said, std::vector<std::string>{"prologue.shop.smoke"});
    r.run(7.5);
    r.press_g();
    EXPECT_EQ(r.x.cigs, 1);
    EXPECT_GT(r.sink.puffs, 20);
    r.run(0.5);
    r.press_g();
    EXPECT_EQ(r.x.cigs, 0);
    // On foot with something in hand G is the player's own.
    r.run(8.1);
    // The second cigarette has burned out by now, so it cannot be the reason the press is refused;
    // only the full hands are.
    r.x.cigs = 1;
    r.host.foot = true;
    r.in.hands_free = false;
    r.press_g();
    EXPECT_EQ(r.x.cigs, 1);
}

TEST(ProExtras, beer_and_rain_take_grip_and_a_roof_keeps_the_rain_off) {
    Rig r;
    r.x.begin("rain");
    r.in.drunk = 1.0f;
    r.step();
    // The two losses multiply: 0.78 for rain times 0.65 for full drunkenness is 0.507.
    EXPECT_NEAR(r.truck.st.grip, 0.507f, 1e-4f);
    EXPECT_TRUE(r.screen.raining);
    bool wanders = false;
    // The noise swings, so one step could catch it near zero. Over 2 s it has to pass 0.02 at
    // least once, while 0.05 is its bound.
    for (int i = 0; i < 120; ++i) r.step(), wanders |= std::abs(r.truck.st.steer_noise) > 0.02f;
    EXPECT_TRUE(wanders);
    EXPECT_LE(std::abs(r.truck.st.steer_noise), 0.05f);
    r.host.roof = true;
    r.step();
    EXPECT_FALSE(r.screen.raining);
    r.in.drunk = 0;
    r.x.set_weather("clear");
    r.host.roof = false;
    r.step();
    EXPECT_FALSE(r.screen.raining);
    // Grip and steering noise must return to exactly 1 and 0, as the truck would otherwise keep a
    // trace of the rain or the beer.
    EXPECT_EQ(r.truck.st.grip, 1.0f);
    EXPECT_EQ(r.truck.st.steer_noise, 0.0f);
}

// The missing 0.4 of the tank is 16 litres, so a full one is 40. Fuel runs at 2 litres a second
// and costs 52 a litre: 8 s, 832 in all.
TEST(ProExtras, filling_from_sixty_percent_takes_sixteen_litres_in_eight_seconds) {
    Rig r;
    r.sys.fuel = 0.6f;
    r.press_e();
    ASSERT_TRUE(r.x.pumping);
    EXPECT_EQ(r.sink.loops["pump"], "station/pump");
    EXPECT_EQ(r.x.islands[0].text, "0.00 л\n0 ₽");
    r.run(8.0);
    ASSERT_TRUE(r.x.pumping);
    EXPECT_EQ(r.x.pumping->liters, 16);
    EXPECT_EQ(r.host.cash, 1500 - 832);
    EXPECT_EQ(r.host.paid, 832);
    // Each whole litre is paid for on its own and leaves its own entry.
    EXPECT_EQ(r.x.bought.size(), 16u);
    r.run(0.5);
    EXPECT_FALSE(r.x.pumping);
    EXPECT_EQ(r.sys.fuel, 1.0f);
    EXPECT_EQ(r.sink.toasts.back(), "prologue.fuel.done");
    // The payment toast comes just before the closing one, hence the last entry but one.
    EXPECT_EQ(r.sink.vars[r.sink.vars.size() - 2], (json{{"l", 16}, {"n", 832}}));
    EXPECT_EQ(r.sink.loops.count("pump"), 0u);
    EXPECT_EQ(r.x.islands[0].text, "16.00 л\n832 ₽");
    // A full tank refuses a new start.
    r.press_e();
    EXPECT_FALSE(r.x.pumping);
    EXPECT_EQ(r.sink.toasts.back(), "prologue.fuel.full");
}

// 100 buys one litre at 52 and leaves 48, too little for the second, which falls due at 1.0 s; the
// pump then stops by itself. With 40 it does not even start.
TEST(ProExtras, a_short_budget_pays_what_it_can_and_refuses_below_a_litre) {
    Rig r;
    r.sys.fuel = 0.2f;
    r.host.cash = 100;
    r.press_e();
    r.run(1.1);
    EXPECT_FALSE(r.x.pumping);
    EXPECT_EQ(r.host.cash, 48);
    EXPECT_EQ(r.x.bought, std::vector<std::string>{"fuel"});
    const std::vector<std::string> tail(r.sink.toasts.end() - 2, r.sink.toasts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"prologue.money.none", "prologue.fuel.paid"}));
    EXPECT_EQ(r.sink.vars.back(), (json{{"l", 1}, {"n", 52}}));
    Rig poor;
    poor.host.cash = 40;
    poor.x.start_pump(0);
    EXPECT_FALSE(poor.x.pumping);
    EXPECT_EQ(poor.sink.toasts, std::vector<std::string>{"prologue.money.none"});
    EXPECT_EQ(poor.sink.count(poor.sink.sounds, "locked"), 1);
    EXPECT_FALSE(poor.x.pay("toilet", 50));
    EXPECT_EQ(poor.host.cash, 40);
    // A price equal to the cash is accepted and leaves zero.
    EXPECT_TRUE(poor.x.pay("water", 40));
    EXPECT_EQ(poor.host.cash, 0);
    EXPECT_EQ(poor.host.paid, 40);
}

TEST(ProExtras, driving_off_stops_the_pump_and_charges_the_whole_litres) {
    Rig r;
    r.sys.fuel = 0.2f;
    r.x.start_pump(0);
    // 1.2 s is 2.4 litres; only the two whole ones are charged, 2 * 52 = 104.
    r.run(1.2);
    r.truck.st.v = 1.0f;
    r.step();
    EXPECT_FALSE(r.x.pumping);
    EXPECT_EQ(r.host.paid, 104);
    EXPECT_EQ(r.sink.toasts.back(), "prologue.fuel.yanked");
    EXPECT_EQ(r.x.islands[0].text, "2.00 л\n104 ₽");  // what was paid stays
    // Standing 6 m from the spot does the same.
    r.truck.st.v = 0;
    r.x.start_pump(0);
    r.truck.st.pos = {6, 0};
    r.step();
    EXPECT_FALSE(r.x.pumping);
}

// A truck at a dead pump still gets a prompt, but one without a key, and using it answers with
// speech and the locked sound.
TEST(ProExtras, a_dead_pump_refuses_and_near_pumps_share_an_island) {
    Rig r;
    r.truck.st.pos = {0, 30};
    EXPECT_EQ(r.x.pump_near_truck(), 1);
    EXPECT_EQ(r.x.prompts()[0].t, "prologue.fuel.deadPump");
    r.press_e();
    EXPECT_FALSE(r.x.pumping);
    EXPECT_EQ(r.sink.said, std::vector<std::string>{"prologue.fuel.dead"});
    EXPECT_EQ(r.x.pump_prompt(1).k, "");
    // pump_use returns true although nothing flows. With the press above that makes two locked
    // sounds.
    EXPECT_TRUE(r.x.pump_use(1));
    EXPECT_EQ(r.sink.count(r.sink.sounds, "locked"), 2);

    Rig s;
    // The first two pumps stand 0.3 m apart and share one display. The third is marked working,
    // yet its station's kind "abandoned" makes it dead.
    s.x.setup({station({{{0, 0, 100}, {4, 0, 100}, true}, {{0.3f, 0, 100}, {4, 0, 103}, true}}),
               station({{{0, 0, 200}, {4, 0, 200}, true}}, "abandoned")});
    // setup adds to what the rig's constructor put in: 2 + 3 pumps, and 2 + 1 + 1 islands.
    ASSERT_EQ(s.x.pumps.size(), 5u);
    EXPECT_EQ(s.x.pumps[2].disp, s.x.pumps[3].disp);
    EXPECT_EQ(s.x.islands.size(), 4u);
    EXPECT_EQ(s.x.islands.back().text, "-- --");
    EXPECT_TRUE(s.x.islands.back().dead);
}

// What counts is the truck's distance from the pump's spot: 10 m is too far, 4 m will do. The same
// call starts the pump and, once it runs, stops it.
TEST(ProExtras, the_pump_on_foot_wants_the_truck_near) {
    Rig r;
    r.host.foot = true;
    r.sys.fuel = 0.5f;
    r.truck.st.pos = {0, 10};
    EXPECT_EQ(r.x.pump_prompt(0).t, "prologue.fuel.bringTruck");
    r.x.pump_use(0);
    EXPECT_EQ(r.sink.toasts.back(), "prologue.fuel.bringTruck");
    r.truck.st.pos = {0, 4};
    EXPECT_EQ(r.x.pump_prompt(0).t, "prologue.fuel.pump:52");
    r.x.pump_use(0);
    ASSERT_TRUE(r.x.pumping);
    r.run(0.6);
    // 0.6 s gives 1.2 litres; the prompt shows whole ones.
    EXPECT_EQ(r.x.pump_prompt(0).t, "prologue.fuel.stop · 1 prologue.fuel.l");
    r.x.pump_use(0);
    EXPECT_FALSE(r.x.pumping);
}

// E has two meanings here, told apart by how long it is held. Let go after 0.2 s it asks to get
// out; held for 1.5 s it calls the tow, so 0.75 s reads 50%.
TEST(ProExtras, an_empty_tank_away_from_pumps_taps_out_or_holds_for_the_tow) {
    Rig r;
    r.sys.fuel = 0;
    r.truck.st.pos = {0, 500};
    EXPECT_EQ(r.x.prompts()[0].t, "prologue.fuel.tow:1000");
    r.in.e_held = true;
    r.run(0.2);
    r.in.e_held = false;
    r.step();
    EXPECT_EQ(r.host.exits, 1);
    EXPECT_TRUE(r.host.fines.empty());
    r.in.e_held = true;
    r.run(0.75);
    EXPECT_EQ(r.x.prompts()[0].t, "prologue.fuel.tow:1000 50%");
    r.run(0.8);
    EXPECT_EQ(r.host.fines, (std::vector<std::pair<std::string, int>>{{"tow", 1000}}));
    EXPECT_FLOAT_EQ(r.sys.fuel, 0.35f);
    EXPECT_EQ(r.host.respawns, 1);
    EXPECT_EQ(r.sink.toasts.back(), "prologue.fuel.towDone");
    // Still 1: a hold that ended in the tow must not also count as a tap.
    EXPECT_EQ(r.host.exits, 1);
    // The ringing phone takes E.
    r.sys.fuel = 0;
    r.host.ring = true;
    r.run(2);
    // E has been down for 2 s with the tank empty, longer than the tow needs, yet nothing happened
    // and no hold built up.
    EXPECT_EQ(r.host.respawns, 1);
    EXPECT_EQ(r.x.hold_e, 0.0);
}

TEST(ProExtras, e_in_a_moving_truck_asks_to_get_out_and_the_prompt_is_empty) {
    Rig r;
    // Far from the rig's pumps, so that E and the prompt cannot turn to fuel.
    r.truck.st.pos = {0, 500};
    r.truck.st.v = 5;
    EXPECT_TRUE(r.x.prompts().empty());
    r.press_e();
    // The request goes to the host even at speed; the extras leave the decision to it and only
    // hide the hint.
    EXPECT_EQ(r.host.exits, 1);
    r.truck.st.v = 0;
    EXPECT_EQ(r.x.prompts()[0].t, "prologue.foot.exitHint");
    r.truck.st.y = 2;  // on the bridge
    EXPECT_TRUE(r.x.prompts().empty());
}

}  // namespace

namespace {

// Every text the extras show exists in both tables; the weather's are composed.
TEST(ExtrasTexts, every_key_exists_in_russian_and_english) {
    std::vector<std::string> keys = {
        "prologue.sleep.warn",  "prologue.shop.noCigs",     "prologue.shop.smoke",
        "prologue.money.none",  "prologue.foot.exitHint",   "prologue.foot.stopFirst",
        "prologue.foot.bridge", "prologue.who.vendor",      "prologue.who.hobo",
        "prologue.fuel.dead",   "prologue.fuel.deadPump",   "prologue.fuel.full",
        "prologue.fuel.start",  "prologue.fuel.stop",       "prologue.fuel.l",
        "prologue.fuel.pump",   "prologue.fuel.paid",       "prologue.fuel.done",
        "prologue.fuel.yanked", "prologue.fuel.bringTruck", "prologue.fuel.tow",
        "prologue.fuel.towDone"};
    for (const char* w : ProExtras::WEATHERS) keys.push_back(std::string("prologue.weather.") + w);
    for (const char* lang : {"ru", "en"}) {
        json table = json::object();
        for (auto& e :
             std::filesystem::directory_iterator(std::string(VALMORA_SOURCE_DIR) + "/data/i18n")) {
            const std::string name = e.path().filename().string();
            // Matches "ru.json" and names starting with "ru_"; the texts of a language are spread
            // over such files and merged into one table. An unreadable file counts as empty, so
            // its keys fail below.
            if (name == std::string(lang) + ".json" || name.rfind(std::string(lang) + "_", 0) == 0)
                table.merge_patch(engine::load_json_file(e.path()).value_or(json::object()));
        }
        for (const std::string& key : keys) {
            const json* v = &table;
            // Walks the dotted key one part at a time: "prologue.fuel.l" goes through "prologue"
            // and "fuel" to "l". At the last part dot is the key's length, so start passes it and
            // the loop ends; a missing part sets v to null.
            for (size_t start = 0; v && start <= key.size();) {
                const size_t dot = std::min(key.find('.', start), key.size());
                const std::string part = key.substr(start, dot - start);
                v = v->is_object() && v->contains(part) ? &(*v)[part] : nullptr;
                start = dot + 1;
            }
            // A key that stops at a group of texts fails too, since its value is an object.
            EXPECT_TRUE(v && v->is_string()) << lang << ": " << key;
        }
    }
}

}  // namespace
