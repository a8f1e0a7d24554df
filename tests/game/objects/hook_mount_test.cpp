// Hanging paintings on hooks and mounting the TV.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "game/objects/hook.h"
#include "game/objects/tv_mount.h"
#include "lamps_fixture_world.h"

using namespace game;
using lamps_fixtures_test::FixtureWorld;

namespace {
struct Events : engine::Object {
    std::vector<engine::Object*> seen;
    void watch(Game& g, const std::string& name) {
        g.on(this, name, [this](const EventData& d) { seen.push_back(d.as_object()); });
    }
};
}  // namespace

TEST(Hook, takes_one_painting_frozen_at_its_point_and_gives_it_back) {
    FixtureWorld w;
    Events hung;
    hung.watch(w.game, "painting:hung");
    auto hook = w.make<Hook>(
        "fx41",
        {{"o", {{"x", 15.0}, {"y", 7.75}, {"z", -19.8}, {"ry", -1.5707963}}}, {"index", 1}});
    Prop* bears = w.spawn("painting_bears", {12, 6.5f, -20});
    Prop* herring = w.spawn("painting_herring", {12, 6.5f, -21});
    Prop* crate = w.spawn("t_crate", {12, 6.5f, -22});
    ASSERT_TRUE(bears && herring && crate);
    EXPECT_EQ(hook->get_prompt(), (std::vector<PromptEntry>{{"", "prompt.hook"}}));
    EXPECT_FALSE(hook->accepts_held(crate));
    EXPECT_FALSE(hook->interact_held(crate));
    ASSERT_TRUE(hook->accepts_held(bears));
    EXPECT_TRUE(hook->interact_held(bears));
    EXPECT_EQ(hook->painting(), bears);
    EXPECT_EQ(bears->state["hook"], 1);
    EXPECT_EQ(bears->hung_on.get(), hook.get());
    EXPECT_TRUE(bears->frozen());
    EXPECT_EQ(w.sound.count("impact"), 1);
    ASSERT_EQ(hung.seen.size(), 1u);
    EXPECT_EQ(hung.seen[0], bears);
    // The pose: turned by ry, hanging half its height below the hook, a little off the wall.
    glm::quat q = glm::angleAxis(-1.5707963f, glm::vec3(0, 1, 0));
    glm::vec3 expect =
        glm::vec3(15.0f, 7.75f, -19.8f) + q * glm::vec3(0, -0.64f / 2 + 0.05f, 0.035f);
    EXPECT_LT(glm::distance(bears->pos(), expect), 1e-3f);
    w.step(30);
    EXPECT_LT(glm::distance(bears->pos(), expect), 1e-3f);  // stays there
    // A second painting is refused; the hook shows no prompt while full.
    EXPECT_FALSE(hook->accepts_held(herring));
    EXPECT_TRUE(hook->get_prompt().empty());
    EXPECT_EQ(hook->state_json()["occupied"], true);
    // Using the painting takes it down (no player here to take it in hand).
    EXPECT_FALSE(bears->interact("use"));
    EXPECT_EQ(hook->painting(), nullptr);
    EXPECT_EQ(bears->state["hook"], -1);
    EXPECT_EQ(bears->hung_on.get(), nullptr);
    EXPECT_FALSE(bears->frozen());
    EXPECT_TRUE(hook->accepts_held(herring));
}

TEST(TVMount, takes_only_the_tv_and_holds_it_facing_the_room) {
    FixtureWorld w;
    Events mounted;
    mounted.watch(w.game, "tv:mounted");
    auto mount = w.make<TVMount>("fx42", {{"o", {{"x", 15.0}, {"y", 7.3}, {"z", -22.2}}}});
    Prop* tv = w.spawn("tv", {12, 6.5f, -22});
    Prop* painting = w.spawn("painting_bears", {12, 6.5f, -21});
    ASSERT_TRUE(tv && painting);
    EXPECT_EQ(mount->get_prompt(), (std::vector<PromptEntry>{{"", "prompt.tvMount"}}));
    EXPECT_FALSE(mount->accepts_held(painting));
    EXPECT_FALSE(mount->interact_held(painting));
    EXPECT_TRUE(mount->interact_held(tv));
    EXPECT_EQ(mount->tv(), tv);
    EXPECT_EQ(tv->state["mounted"], true);
    EXPECT_TRUE(tv->frozen());
    EXPECT_LT(glm::distance(tv->pos(), glm::vec3(14.9f, 7.3f, -22.2f)), 1e-3f);
    EXPECT_EQ(w.sound.count("click"), 1);
    ASSERT_EQ(mounted.seen.size(), 1u);
    EXPECT_EQ(mounted.seen[0], tv);
    EXPECT_FALSE(mount->accepts_held(tv));  // already mounted
    // The mount's area stands in front of the TV: it answers for it.
    EXPECT_EQ(mount->get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.turnOn"}}));
    EXPECT_TRUE(mount->interact("use"));
    EXPECT_EQ(tv->state["on"], true);
    EXPECT_EQ(mount->state_json()["mounted"], true);
}
