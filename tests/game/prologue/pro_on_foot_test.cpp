// On foot in the running game, headless and seeded, the clock stepped by the test: getting out
// and back in, the roadside spots, pouring, the lane warning, the shop, siphoning and peeing.
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/pro_extras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/render/nodes3d.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/main/game_app.h"
#include "game/player/player.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"
#include "game/temp_dir.h"
#include "game/world/truck_doors.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// The game started headless and seeded with its user folder in `dir`, four frames run; null
// when it cannot start.
std::unique_ptr<GameApp> start_game(const TempDir& dir) {
    auto app = std::make_unique<GameApp>(engine::Args(
        {"--headless", "--seed=7", "--autostart", "--user-dir=" + (dir.path() / "user").string()}));
    if (!app->init()) return nullptr;
    for (int i = 0; i < 4; ++i) app->app().run_frame();
    return app;
}

// Puts `box` in the bed of the truck whose transform is `root`, where the cargo rides.
void put_in_bed(Prop& box, const glm::mat4& root) {
    box.place(glm::vec3(root * glm::vec4(0, 1.2f, -1.5f, 1)), glm::quat(1, 0, 0, 0));
}

class OnFoot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(fs::path(VALMORA_GAME_DIR) / Prologue::WORLD_SCENE)) return;
        dir = new TempDir();
        owned = start_game(*dir);
        app = owned.get();
    }
    static void TearDownTestSuite() {
        owned.reset();
        app = nullptr;
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        pro = app ? app->game()->get<Prologue>(Slot::prologue) : nullptr;
        if (!pro) GTEST_SKIP() << "no prologue in " << VALMORA_GAME_DIR;
        pro->net_start_drive();
        ASSERT_EQ(pro->phase, "drive");
        foot = pro->onfoot();
        player = app->game()->get<Player>(Slot::player);
        ASSERT_TRUE(foot && player && pro->truck());
        truck = pro->truck();
        if (foot->active) foot->enter(true);
        steps(40);  // past the re-entry guard
        park(600, 1.75f);
        pro->events.clear();
        pro->money = 1500;
        foot->canister = 0;
        foot->pressed = {};
        app->inp()->down.clear();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) app->app().run_frame();
    }
    void park(float s, float lat) {
        pro->place_truck({{"s", s}, {"lat", lat}, {"v", 0}});
        truck->m.st.v = 0;
        steps(2);
    }
    bool said(const std::string& key) const {
        return std::find(pro->events.begin(), pro->events.end(), key) != pro->events.end();
    }
    long count(const std::string& key) const {
        return std::count(pro->events.begin(), pro->events.end(), key);
    }
    void walk_to(const glm::vec3& p) { player->teleport({p.x, truck->m.st.y + 0.05f, p.z}); }
    glm::vec3 spot(const std::string& kind) const {
        for (const FootSpot& s : foot->spots())
            if (s.kind == kind) return {s.p.x, 0, s.p.y};
        ADD_FAILURE() << "no spot " << kind;
        return {};
    }
    // The last station that `has` (its vendor, its toilet), or -1.
    template <class Has>
    int station_with(Has has) const {
        int st = -1;
        for (size_t i = 0; i < foot->stations.size(); ++i)
            if (has(foot->stations[i])) st = int(i);
        return st;
    }
    // The first parked car with its owner away, unguarded and 90 % full, and the player out
    // of the truck at its fuel cap; null when there is no car or he cannot get out.
    ParkedCar* out_at_free_car() {
        if (foot->cars.empty()) return nullptr;
        ParkedCar& car = foot->cars[0];
        car.owner = false;
        car.guarded = false;
        car.fuel = 0.9;
        if (!foot->try_exit()) return nullptr;
        walk_to(car.cap);
        return &car;
    }

    static inline std::unique_ptr<GameApp> owned;
    static inline GameApp* app = nullptr;
    static inline TempDir* dir = nullptr;
    Prologue* pro = nullptr;
    ProOnFoot* foot = nullptr;
    Player* player = nullptr;
    DriveTruck* truck = nullptr;
};

TEST_F(OnFoot, getting_out_is_refused_while_moving_and_on_the_bridge) {
    truck->m.st.v = 1.0f;
    EXPECT_FALSE(foot->try_exit());
    EXPECT_TRUE(said("prologue.foot.stopFirst"));
    truck->m.st.v = 0;
    const float y = truck->m.st.y;
    truck->m.st.y = 1.0f;
    EXPECT_FALSE(foot->try_exit());
    EXPECT_TRUE(said("prologue.foot.bridge"));
    truck->m.st.y = y;
    ASSERT_TRUE(foot->try_exit());
    EXPECT_TRUE(foot->active);
    EXPECT_FALSE(truck->m.st.active);
    EXPECT_FALSE(player->driving);
    const glm::vec3 door = pro->cab_door(), me = player->global_position();
    EXPECT_NEAR(glm::length(glm::vec2(me.x - door.x, me.z - door.z)), 0.0f, 0.05f);
    // Facing out of the truck's left side.
    const glm::vec3 left(std::cos(truck->m.st.heading), 0, -std::sin(truck->m.st.heading));
    EXPECT_NEAR(glm::dot(player->forward(), left), 1.0f, 1e-3f);
    // The driver's cab door swings open behind him.
    ASSERT_TRUE(truck->doors()->cab().count(1));
    EXPECT_EQ(truck->doors()->cab().at(1).tgt, TruckDoors::CAB_MAX);
    // Getting out again straight after getting in is refused without a word.
    foot->enter(false);
    pro->events.clear();
    EXPECT_FALSE(foot->try_exit());
    EXPECT_TRUE(pro->events.empty());
}

TEST_F(OnFoot, a_box_carried_out_of_the_bed_counts_as_left_behind_and_back_in_lowers_it) {
    // One box in the bed, riding.
    Prop* box = nullptr;
    for (const auto& ref : pro->cargo)
        if (Prop* p = ref.get(); p && !p->destroyed()) {
            box = p;
            break;
        }
    ASSERT_TRUE(box);
    ASSERT_TRUE(foot->try_exit());
    const glm::mat4 root = truck->global_transform();
    put_in_bed(*box, root);
    foot->enter(false);
    const int before = pro->left_behind;
    steps(40);
    // In and out without touching anything: nothing changes, nothing is said.
    ASSERT_TRUE(foot->try_exit());
    pro->events.clear();
    foot->enter(false);
    EXPECT_EQ(pro->left_behind, before);
    EXPECT_FALSE(said("prologue.foot.leftOut"));
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    box->place(glm::vec3(root * glm::vec4(6.0f, 0.5f, 0, 1)), glm::quat(1, 0, 0, 0));
    foot->enter(false);
    EXPECT_EQ(pro->left_behind, before + 1);
    EXPECT_TRUE(said("prologue.foot.leftOut"));
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    put_in_bed(*box, root);
    foot->enter(false);
    EXPECT_EQ(pro->left_behind, before);
}

TEST_F(OnFoot, the_cap_pours_what_the_tank_takes_and_an_empty_can_falls_through) {
    ASSERT_TRUE(foot->try_exit());
    walk_to(spot("cap"));
    ASSERT_EQ(foot->spot_at(player->global_position())->kind, "cap");
    // An empty can: the tank's fill as a line, and E is the player's own.
    pro->sys()->fuel = 0.9f;
    auto p = foot->prompts();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].k, "");
    EXPECT_FALSE(foot->use());
    foot->canister = 12.3;
    EXPECT_TRUE(foot->use());
    EXPECT_NEAR(foot->canister, 8.3, 1e-9);
    EXPECT_NEAR(pro->sys()->fuel, 1.0f, 1e-5f);
    EXPECT_TRUE(said("prologue.foot.poured"));
    EXPECT_TRUE(foot->use());
    EXPECT_TRUE(said("prologue.fuel.full"));
    EXPECT_NEAR(foot->canister, 8.3, 1e-9);
}

TEST_F(OnFoot, the_nearest_spot_wins_and_the_cab_door_gets_the_player_back_in) {
    ASSERT_TRUE(foot->try_exit());
    walk_to(spot("inspect"));
    EXPECT_EQ(foot->spot_at(player->global_position())->kind, "inspect");
    EXPECT_TRUE(foot->use());
    EXPECT_TRUE(said("prologue.foot.inspectLine"));
    walk_to(spot("cargo"));
    const bool open = truck->doors()->is_open();
    EXPECT_TRUE(foot->use());
    EXPECT_NE(truck->doors()->is_open(), open);
    walk_to(spot("enter") + glm::vec3(0.3f, 0, 0));
    EXPECT_EQ(foot->prompts()[0].t, app->services().i18n.ts("prologue.foot.enter"));
    EXPECT_TRUE(foot->use());
    EXPECT_FALSE(foot->active);
    EXPECT_TRUE(truck->m.st.active);
    EXPECT_TRUE(player->driving);
    // Far from every spot: the player's own prompts and use.
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    walk_to(pro->cab_door() + glm::vec3(12, 0, 12));
    EXPECT_TRUE(foot->prompts().empty());
    EXPECT_FALSE(foot->use());
}

TEST_F(OnFoot, standing_on_the_lane_warns_once_and_a_stop_off_it_rearms) {
    ASSERT_TRUE(foot->try_exit());
    steps(21 * 60);
    EXPECT_EQ(count("prologue.foot.laneWarn"), 1);
    foot->enter(false);
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    steps(21 * 60);
    EXPECT_EQ(count("prologue.foot.laneWarn"), 1);
    // Off the lane (on the verge) for a step: the next stop on the lane warns again.
    foot->enter(true);
    park(700, 9.0f);
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    steps(2);
    foot->enter(true);
    park(600, 1.75f);
    steps(40);
    ASSERT_TRUE(foot->try_exit());
    steps(21 * 60);
    EXPECT_EQ(count("prologue.foot.laneWarn"), 2);
}

TEST_F(OnFoot, the_shop_sells_within_the_money_and_closes_when_walked_away) {
    ASSERT_FALSE(foot->stations.empty());
    const int st = station_with([](const StationSite& s) { return bool(s.vendor); });
    ASSERT_GE(st, 0) << "no station with a vendor";
    ASSERT_TRUE(foot->try_exit());
    walk_to(foot->stations[size_t(st)].vendor->ask);
    EXPECT_EQ(foot->spot_at(player->global_position())->kind, "shop");
    EXPECT_TRUE(foot->use());
    EXPECT_EQ(foot->shop_open, st);
    steps(1);
    EXPECT_NE(foot->status_text().find("[lb]1]"), std::string::npos) << foot->status_text();

    pro->money = 150;
    ASSERT_NE(pro->extras(), nullptr);
    const int spent = pro->spent, cigs = pro->extras()->cigs;
    EXPECT_FALSE(foot->buy(0));  // shawarma, 199
    EXPECT_TRUE(said("prologue.money.none"));
    EXPECT_TRUE(said("prologue.shop.noMoney"));
    EXPECT_TRUE(foot->buy(2));  // cigarettes, 150
    EXPECT_EQ(pro->money, 0);
    EXPECT_EQ(pro->spent, spent + 150);
    EXPECT_EQ(pro->extras()->cigs, cigs + 3);

    pro->money = 1500;
    player->drunk = 0;
    const long long beers = app->game()->stats.get("beers");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(foot->buy(1));
    EXPECT_FLOAT_EQ(player->drunk, 1.2f);
    EXPECT_EQ(app->game()->stats.get("beers"), beers + 4);
    pro->extras()->sleep = 0.8f;
    player->fatigue = 15;
    EXPECT_TRUE(foot->buy(5));
    EXPECT_EQ(pro->extras()->sleep, 0.0f);
    EXPECT_EQ(player->fatigue, 0.0f);

    // The number keys of the step buy too.
    const int money = pro->money;
    foot->pressed = [](const std::string& code) { return code == "Digit4"; };
    steps(1);
    EXPECT_EQ(pro->money, money - 45);
    foot->pressed = {};

    walk_to(foot->stations[size_t(st)].vendor->pos + glm::vec3(4.0f, 0, 0));
    steps(1);
    EXPECT_EQ(foot->shop_open, -1);
    EXPECT_NE(foot->status_text().find("🚶"), std::string::npos);
}

TEST_F(OnFoot, siphoning_fills_the_can_within_its_room_and_the_cars_fuel) {
    ParkedCar* free_car = out_at_free_car();
    ASSERT_TRUE(free_car);
    ParkedCar& car = *free_car;
    EXPECT_EQ(foot->spot_at(player->global_position())->kind, "car");

    foot->canister = 15;
    EXPECT_TRUE(foot->use());
    ASSERT_TRUE(foot->game);
    EXPECT_EQ(foot->prompts()[0].t, app->services().i18n.ts("prologue.siphon.now"));
    foot->siphon_attempt();  // the press that started it: not a try
    EXPECT_EQ(foot->game->tries, 3);
    steps(1);
    foot->game->x = foot->game->z0 + 0.01;
    foot->siphon_attempt();
    EXPECT_FALSE(foot->game);
    EXPECT_NEAR(foot->canister, 20.0, 1e-9);  // at most 5 l fit
    EXPECT_NEAR(car.siphoned, 5.0, 1e-9);

    // A car with 4 l gives at most 4.
    car.fuel = 0.1;
    foot->canister = 0;
    car.guarded = false;
    foot->start_siphon(0);
    ASSERT_TRUE(foot->game);
    steps(1);
    foot->game->x = foot->game->z0;
    foot->siphon_attempt();
    EXPECT_LE(foot->canister, 4.0);
    EXPECT_GE(foot->canister, 0.0);
    EXPECT_NEAR(car.fuel, 0.1 - foot->canister / 40.0, 1e-9);

    // Walking away ends the game and uses no try.
    car.fuel = 0.9;
    car.guarded = false;
    foot->canister = 0;
    foot->start_siphon(0);
    ASSERT_TRUE(foot->game);
    walk_to(car.cap + glm::vec3(3.0f, 0, 0));
    steps(1);
    EXPECT_FALSE(foot->game);
    EXPECT_TRUE(said("prologue.siphon.walked"));
}

TEST_F(OnFoot, three_misses_move_the_zone_twice_and_a_caught_player_finds_the_car_guarded) {
    ParkedCar* free_car = out_at_free_car();
    ASSERT_TRUE(free_car);
    ParkedCar& car = *free_car;
    // Misses until a game has run its three tries (a 5 % catch may end one early).
    bool full = false;
    for (int round = 0; round < 20 && !full; ++round) {
        car.guarded = false;
        foot->start_siphon(0);
        ASSERT_TRUE(foot->game);
        int moved = 0;
        double z0 = foot->game->z0, sp = foot->game->sp;
        for (int k = 0; k < 3 && foot->game; ++k) {
            steps(1);
            foot->game->x = foot->game->z0 > 0.5 ? 0.0 : 1.0;
            foot->siphon_attempt();
            if (foot->game && foot->game->z0 != z0) ++moved, z0 = foot->game->z0;
            if (foot->game) sp = foot->game->sp;
        }
        if (!car.guarded) {
            full = true;
            EXPECT_EQ(moved, 2);
            EXPECT_NEAR(sp, 1.25 * 1.1 * 1.1, 1e-9);
        }
    }
    EXPECT_TRUE(full);

    // An owner about catches sooner or later: the fine, then the car is guarded for good.
    car.owner = true;
    car.guarded = false;
    const size_t fines = pro->fines.size();
    for (int round = 0; round < 40 && !car.guarded; ++round) {
        foot->start_siphon(0);
        while (foot->game) {
            steps(1);
            foot->game->x = foot->game->z0 > 0.5 ? 0.0 : 1.0;
            foot->siphon_attempt();
        }
    }
    ASSERT_TRUE(car.guarded);
    ASSERT_EQ(pro->fines.size(), fines + 1);
    EXPECT_EQ(pro->fines.back().key, "siphon");
    EXPECT_EQ(pro->fines.back().value, 500);
    EXPECT_TRUE(said("prologue.fine.siphon"));
    EXPECT_EQ(foot->prompts()[0].k, "");
    EXPECT_EQ(foot->prompts()[0].t, app->services().i18n.ts("prologue.siphon.guarded"));
    foot->use();
    EXPECT_FALSE(foot->game);
}

TEST_F(OnFoot, peeing_away_from_the_road_rests_once_in_twenty_seconds) {
    ASSERT_TRUE(foot->try_exit());
    Inp& inp = *app->inp();
    // On the shoulder: refused.
    walk_to(glm::vec3(pro->cab_door()));
    foot->pressed = [](const std::string& code) { return code == "KeyP"; };
    inp.down.insert("KeyP");
    steps(1);
    EXPECT_TRUE(said("prologue.foot.peeNo"));
    foot->pressed = {};
    inp.down.clear();
    steps(1);

    // 14 m off the centre line, far from stations and the factory.
    const RoadSample a = pro->road().at(pro->s_now);
    const glm::vec2 off = a.pos + a.right * 14.0f;
    const glm::vec3 away(off.x, 0, off.y);
    walk_to(away);
    inp.down.insert("KeyP");
    steps(60);
    inp.down.clear();
    steps(1);
    EXPECT_TRUE(said("prologue.foot.peeStop"));

    // The relief lowers fatigue by 8 in its step (the rest of the drop is his own rest).
    player->fatigue = 90;
    walk_to(away);
    inp.down.insert("KeyP");
    float before = 0, drop = 0;
    for (int i = 0; i < 4 * 60; ++i) {
        before = player->fatigue;
        const long n = count("prologue.foot.peeDone");
        steps(1);
        if (count("prologue.foot.peeDone") > n) drop = before - player->fatigue;
    }
    inp.down.clear();
    steps(1);
    EXPECT_GT(drop, 7.9f);
    EXPECT_LT(drop, 8.5f);
    EXPECT_EQ(count("prologue.foot.peeDone"), 1);
    walk_to(away);
    inp.down.insert("KeyP");
    steps(4 * 60);
    inp.down.clear();
    steps(1);
    EXPECT_EQ(count("prologue.foot.peeDone"), 1);
}

TEST_F(OnFoot, the_toilet_takes_fifty_and_rests_behind_a_fade_and_a_fall_is_caught) {
    const int st = station_with([](const StationSite& s) { return bool(s.toilet); });
    ASSERT_GE(st, 0) << "no station with a toilet";
    ASSERT_TRUE(foot->try_exit());
    walk_to(foot->stations[size_t(st)].toilet->door);
    EXPECT_EQ(foot->spot_at(player->global_position())->kind, "toilet");
    pro->money = 40;
    EXPECT_TRUE(foot->use());
    EXPECT_TRUE(said("prologue.money.none"));
    EXPECT_EQ(pro->money, 40);
    EXPECT_EQ(pro->fade_target, 0.0);
    pro->money = 100;
    player->fatigue = 50;
    EXPECT_TRUE(foot->use());
    EXPECT_EQ(pro->money, 50);
    EXPECT_EQ(pro->fade_target, 1.0);
    steps(30);
    EXPECT_TRUE(said("prologue.foot.toiletSay"));
    EXPECT_LE(player->fatigue, 40.0f);
    steps(60);
    EXPECT_EQ(pro->fade_target, 0.0);

    // Below the world: back at the driver's door.
    player->teleport({0, -5, 0});
    steps(1);
    const glm::vec3 door = pro->cab_door(), me = player->global_position();
    EXPECT_LT(glm::length(glm::vec2(me.x - door.x, me.z - door.z)), 0.2f);
    EXPECT_GT(me.y, -3.0f);
}

TEST_F(OnFoot, arriving_on_foot_puts_the_player_back_in_first) {
    ASSERT_TRUE(foot->try_exit());
    pro->arrive();
    EXPECT_FALSE(foot->active);
    EXPECT_TRUE(player->driving);
    steps(60);
    EXPECT_EQ(pro->phase, "done");
    EXPECT_FALSE(player->driving);
}

// The loading at the factory: the rear doors from behind the truck, the cab door's refusals.
TEST(LoadFixtures, the_rear_doors_toggle_from_behind_and_the_cab_door_refuses_an_empty_bed) {
    if (!fs::exists(fs::path(VALMORA_GAME_DIR) / Prologue::WORLD_SCENE)) GTEST_SKIP();
    TempDir dir;
    auto app = start_game(dir);
    ASSERT_TRUE(app);
    Prologue* pro = app->game()->get<Prologue>(Slot::prologue);
    Player* player = app->game()->get<Player>(Slot::player);
    ASSERT_TRUE(pro && player);
    pro->net_start_load();
    ASSERT_EQ(pro->phase, "load");
    TruckDoors* doors = pro->truck()->doors();
    ASSERT_TRUE(doors);
    const I18n& i18n = app->services().i18n;
    // Behind the truck, aiming at nothing: the prompt names the doors' next state, E flips them.
    const glm::vec3 rear = doors->rear_world_pos();
    const glm::vec3 dir_out =
        glm::normalize(rear - glm::vec3(pro->truck()->m.st.pos.x, 0, pro->truck()->m.st.pos.y));
    player->teleport({rear.x + dir_out.x * 1.2f, 0.05f, rear.z + dir_out.z * 1.2f});
    player->pitch = 1.4f;  // at the sky: no target
    player->target.reset();
    const bool open = doors->is_open();
    auto p = pro->hook_prompts();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].t, i18n.ts(open ? "prologue.foot.closeCargo" : "prologue.foot.openCargo"));
    EXPECT_TRUE(pro->intercept("use"));
    EXPECT_NE(doors->is_open(), open);
    EXPECT_TRUE(pro->intercept("use"));
    EXPECT_EQ(doors->is_open(), open);
    // At the driver's door with an empty bed: refused, still loading.
    const glm::vec3 door = pro->cab_door();
    player->teleport({door.x, 0.05f, door.z});
    EXPECT_EQ(pro->hook_prompts()[0].t, i18n.ts("prologue.load.drive"));
    EXPECT_TRUE(pro->intercept("use"));
    EXPECT_EQ(pro->events.back(), "prologue.load.empty");
    EXPECT_EQ(pro->phase, "load");
    EXPECT_FALSE(pro->intercept("throw"));

    // The marker over the driver's door faces the camera, draws over everything and shows
    // only once something is in the bed.
    for (int i = 0; i < 2; ++i) app->app().run_frame();
    auto* marker = dynamic_cast<engine::render::Label3D*>(pro->find_child("DoorMarker"));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->desc().billboard, engine::render::LabelBillboard::full);
    EXPECT_TRUE(marker->desc().on_top);
    EXPECT_FALSE(marker->is_visible());
    Prop* box = nullptr;
    for (const auto& ref : pro->cargo)
        if (Prop* p = ref.get(); p && !p->destroyed()) box = p;
    ASSERT_TRUE(box);
    put_in_bed(*box, pro->truck()->global_transform());
    for (int i = 0; i < 3; ++i) app->app().run_frame();
    EXPECT_EQ(pro->loaded_n, 1);
    EXPECT_TRUE(marker->is_visible());
    EXPECT_GT(marker->global_position().y, door.y + 2.4f);
}

// Texts composed from a key and a name, which the key scanner cannot see.
TEST(OnFootTexts, every_composed_text_exists_in_both_languages) {
    engine::Files files{VALMORA_SOURCE_DIR, std::filesystem::temp_directory_path()};
    engine::Rng rng{1};
    I18n i18n{files, true, rng};
    for (const char* lang : {"ru", "en"}) {
        i18n.set_lang(lang);
        for (const ProOnFoot::ShopItem& it : ProOnFoot::SHOP) {
            EXPECT_TRUE(i18n.has(std::string("prologue.shop.item.") + it.id)) << lang << it.id;
            EXPECT_TRUE(i18n.has(std::string("prologue.shop.say.") + it.id)) << lang << it.id;
        }
        EXPECT_FALSE(i18n.t_list("prologue.shop.hello").empty()) << lang;
    }
}

}  // namespace
