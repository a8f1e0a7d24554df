/*
 * Exercises a window with two sashes: opening and shutting, climbing out, cracking, shattering and
 * the collider that closes the way out. The fixture reads the middle of the opening and the
 * outward direction from the window's record, and the tests place rays, blows and the player by
 * them. Tests that change what blocks the opening let the world advance before they cast a ray
 * again. Some tests build the window from a changed copy of the record to switch off one property.
 */
#include "game/objects/sash_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/model_node.h"
#include "fixture_world.h"

namespace {

using fixtures_test::OnWorld;
using game::SashWindow;

// The hall's street window: its record, the ray through its middle from the room outward.
class Windows : public OnWorld {
protected:
    // The base has to run first, as it provides the world. Without a world there is no record to
    // read, and the defaults of mid and normal stay.
    void SetUp() override {
        OnWorld::SetUp();
        if (!w) return;
        const engine::json& o = engine::js::obj(w->record("fx20"), "o");
        // The record gives the lower edge and the height, so the middle lies half the height up:
        // y0 = 1 and h = 2 would give 2. The wall is a plane of constant z, and normal gives the
        // outward side along z.
        mid = {engine::js::numf(o, "cx"), engine::js::numf(o, "y0") + engine::js::numf(o, "h") / 2,
               engine::js::numf(o, "zWall")};
        normal = engine::js::numf(o, "normal");
    }
    SashWindow* window(std::optional<engine::json> data = std::nullopt) {
        return w->build<SashWindow>("fx20", std::move(data));
    }
    // Whether something of the window blocks the way out through its middle.
    bool blocked() {
        // The ray is 0.8 m long and crosses the wall plane at its middle, starting on the room
        // side.
        engine::Node* n =
            w->ray_node(mid - glm::vec3(0, 0, 0.4f * normal), mid + glm::vec3(0, 0, 0.4f * normal));
        // Only the first thing hit counts, and only if it carries this window's id; another object
        // in the way does not make the window blocking.
        return n && n->get_meta<std::string>(game::meta::OWNER_ID) == "fx20";
    }
    bool has_key(const std::vector<game::PromptEntry>& p, const std::string& k) {
        for (auto& e : p)
            if (e.k == k) return true;
        return false;
    }
    glm::vec3 mid{0.0f};
    float normal = 1.0f;
};

TEST_F(Windows, use_opens_the_sashes_and_unblocks_the_way_out_and_shutting_blocks_it_again) {
    SashWindow* win = window();
    w->tick();
    EXPECT_TRUE(blocked());
    EXPECT_EQ(win->get_prompt().size(), 1u);
    EXPECT_EQ(win->get_prompt()[0].t, "prompt.openWindow");

    ASSERT_TRUE(win->interact("use"));
    EXPECT_DOUBLE_EQ(engine::js::num(w->sounds.last("creak")->opts, "dur"), 0.4);
    w->run(1.5);
    EXPECT_NEAR(win->angle, SashWindow::OPEN_ANGLE, 0.01f);
    for (const auto& s : win->sashes()) {
        // A turn by an angle t about the y axis takes (1, 0, 0) to (cos t, 0, -sin t), so
        // atan2(-z, x) gives the turn back. A quarter turn yields (0, 0, -1) and thus pi / 2.
        glm::vec3 x = s.pivot->rotation() * glm::vec3(1, 0, 0);
        // Angles that differ by a full turn are the same pose; remainder removes that difference
        // before the comparison with zero.
        EXPECT_NEAR(std::remainder(std::atan2(-x.z, x.x) - (s.yaw + win->angle * s.dir), 2 * M_PI),
                    0.0, 1e-3);
    }
    EXPECT_FALSE(blocked());
    EXPECT_EQ(win->get_prompt()[0].t, "prompt.closeWindow");
    EXPECT_TRUE(has_key(win->get_prompt(), "Space"));

    ASSERT_TRUE(win->interact("use"));
    w->run(1.5);
    EXPECT_NEAR(win->angle, 0.0f, 0.01f);
    EXPECT_TRUE(blocked());
}

TEST_F(Windows, only_an_open_or_broken_window_lets_the_player_climb_out) {
    SashWindow* win = window();
    // Adding -mid.y cancels the height of mid, so the player stands at y = 6.05, one metre inside
    // the wall.
    game::Player& p = w->spawn(mid + glm::vec3(0, -mid.y + 6.05f, -1.0f * normal), 0.0f);
    EXPECT_FALSE(has_key(win->get_prompt(), "Space"));
    const glm::vec3 stood = p.pos;
    EXPECT_FALSE(win->interact("climb"));
    EXPECT_EQ(p.pos, stood);

    win->interact("use");
    const long long climbs = w->game->stats.get("climbs");
    // No time passes between use and climb, so the way out opens with the decision to open, not
    // once the sashes have finished swinging.
    ASSERT_TRUE(win->interact("climb"));
    EXPECT_NEAR(glm::distance(p.pos, win->climb_point()), 0.0f, 1e-4f);
    EXPECT_NEAR(win->climb_point().z, mid.z + 0.75f * normal, 1e-5f);
    EXPECT_EQ(w->game->stats.get("climbs"), climbs + 1);
}

TEST_F(Windows, blows_crack_the_glass_once_then_shatter_it_and_cut_the_hitter) {
    SashWindow* win = window();
    game::Player& p = w->spawn(mid + glm::vec3(0, -mid.y + 6.05f, -1.0f * normal), 0.0f);
    int events = 0;
    w->game->on(nullptr, "fixture:broken", [&](const game::EventData& e) {
        // Other fixtures may send the same event; only those of kind window are counted.
        events += engine::js::str(e.as_json(), "kind") == "window";
    });
    win->on_hit(3.0, {0, 0, 1}, mid, "punch");
    win->on_hit(3.0, {0, 0, 1}, mid, "punch");
    // Two blows of 3 leave the glass cracked but whole; the third shatters it.
    EXPECT_TRUE(win->cracked);
    EXPECT_FALSE(win->broken);
    EXPECT_EQ(w->sounds.count("glass"), 2);
    EXPECT_DOUBLE_EQ(engine::js::num(w->sounds.last("glass")->opts, "vol"), 0.2);
    int overlays = 0;
    for (const auto& s : win->sashes())
        for (const auto& c : s.glass->children()) overlays += c->name() == "cracks";
    EXPECT_EQ(overlays, 2);  // one per pane, however many blows

    const long long broken = w->game->stats.get("broken");
    win->on_hit(3.0, {0, 0, 1}, mid, "punch");
    EXPECT_TRUE(win->broken);
    // Exactly one cut has been taken, so the two blows that only cracked the glass did not hurt
    // the player.
    EXPECT_FLOAT_EQ(p.health, 100.0f - SashWindow::CUT);
    EXPECT_EQ(w->game->stats.get("broken"), broken + 1);
    EXPECT_EQ(events, 1);
    // The window throws one burst from its middle, not one for each pane.
    ASSERT_EQ(w->shards.bursts.size(), 1u);
    EXPECT_EQ(w->shards.bursts[0].n, 18);
    EXPECT_FLOAT_EQ(w->shards.bursts[0].burst, 1.8f);
    EXPECT_NEAR(glm::distance(w->shards.bursts[0].center, mid), 0.0f, 1e-4f);
    for (const auto& s : win->sashes()) {
        auto* pane = static_cast<engine::assets::ModelNode*>(s.glass);
        EXPECT_FALSE(pane->is_visible());
        // Jagged teeth of glass stay in the frame, round its edges and clear of its middle.
        const engine::assets::ModelNode* teeth = nullptr;
        // The teeth are sought beside the pane, under the same parent, since the pane itself is
        // now hidden.
        for (const auto& c : pane->parent()->children())
            if (c->name() == "remnants")
                teeth = dynamic_cast<const engine::assets::ModelNode*>(c.get());
        ASSERT_NE(teeth, nullptr);
        EXPECT_TRUE(teeth->is_visible());
        EXPECT_EQ(teeth->position(), pane->position());
        const engine::render::Aabb box = pane->mesh()->compute_aabb();
        const auto& at = teeth->mesh()->surfaces.at(0).positions;
        ASSERT_GE(at.size(), 3u * 16u);
        const glm::vec2 half = glm::vec2(box.size()) / 2.0f, c(box.center());
        for (const glm::vec3& v : at) {
            const glm::vec2 off = glm::abs(glm::vec2(v) - c);
            EXPECT_LE(off.x, half.x + 1e-4f);
            EXPECT_LE(off.y, half.y + 1e-4f);
            // Each offset is measured as a share of the half size. With a half width of 0.5, a
            // point 0.25 to the side gives 0.5 and passes, while one within 0.2 must be far enough
            // up or down instead.
            EXPECT_GT(std::max(off.x / half.x, off.y / half.y), 0.4f);  // the middle is open
        }
    }
    w->tick();
    EXPECT_FALSE(blocked());
    // Broken: nothing to open, but a way out; it never breaks twice.
    EXPECT_FALSE(win->interact("use"));
    EXPECT_TRUE(has_key(win->get_prompt(), "Space"));
    win->on_hit(3.0, {0, 0, 1}, mid, "punch");
    EXPECT_EQ(events, 1);
}

TEST_F(Windows, a_window_that_cannot_break_cuts_at_every_further_blow) {
    engine::json rec = w->record("fx20");
    rec["o"]["breakable"] = false;
    SashWindow* win = window(rec);
    game::Player& p = w->spawn(mid + glm::vec3(0, -mid.y + 6.05f, -1.0f * normal), 0.0f);
    win->on_hit(7.0, {0, 0, 1}, mid, "punch");
    EXPECT_FALSE(win->broken);
    // The blows follow each other with no time between them; clearing god_t lets the second cut
    // count as well.
    p.god_t = 0.0f;
    win->on_hit(1.0, {0, 0, 1}, mid, "punch");
    EXPECT_FLOAT_EQ(p.health, 100.0f - 2 * SashWindow::CUT);
    EXPECT_TRUE(w->shards.bursts.empty());
}

TEST_F(Windows, prop_impacts_crack_from_1200_and_shatter_at_no_health_left) {
    SashWindow* win = window();
    game::Prop* box =
        game::Prop::spawn(w->props, "box_hall1", mid - glm::vec3(0, 0, 1.0f * normal));
    ASSERT_NE(box, nullptr);
    win->on_contact_force(5000.0, nullptr);  // no prop: nothing
    win->on_contact_force(1199.0, box);
    EXPECT_FALSE(win->cracked);
    // Each 900 of force costs one point of health: 1800 takes 2, and the 4500 below takes 5, which
    // is enough to finish the glass.
    win->on_contact_force(1800.0, box);
    EXPECT_TRUE(win->cracked);
    EXPECT_FLOAT_EQ(win->hp, SashWindow::START_HP - 2.0f);
    win->on_contact_force(900.0 * 5, box);
    EXPECT_TRUE(win->broken);
}

TEST_F(Windows, without_its_own_collider_it_blocks_nothing_until_opened_and_shut_once) {
    engine::json rec = w->record("fx20");
    rec["col"] = nullptr;
    // Both the reference in the record and the collider in the world must go, or the old collider
    // would still stop the ray.
    w->loader->remove_collider(w->record("fx20")["col"]);  // as if the world had none
    SashWindow* win = window(rec);
    w->tick();
    EXPECT_FALSE(blocked());
    EXPECT_EQ(win->made_collider(), nullptr);
    // Opened and shut in a row. The shutting is what makes the window create a collider of its
    // own, and the next opening removes it again.
    win->interact("use");
    win->interact("use");
    w->tick();
    ASSERT_NE(win->made_collider(), nullptr);
    EXPECT_TRUE(blocked());
    win->interact("use");
    w->tick();
    EXPECT_EQ(win->made_collider(), nullptr);
    EXPECT_FALSE(blocked());
}

}  // namespace
