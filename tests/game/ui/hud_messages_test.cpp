/*
 * Runs the HUD's spoken lines, toasts, bubbles, hints, flashes and prompts over simulated frames
 * and checks what its accessors then report. A test queues texts, lets time pass with run and
 * looks just before or after a limit, so the run lengths carry the timing rules. Spoken lines
 * share one queue: the current line types out, holds, then gives way to the next.
 */
#include "gameui_fixture.h"

#include "engine/ui/rich_text.h"
#include "engine/ui/utf8.h"

using game::HUD;

namespace {

std::string chars(size_t n) {
    return std::string(n, 'a');
}

// Types the current line out completely (38 ms a character) and returns the time it took.
double type_out(GameUiFixture& f, HUD& hud) {
    // The result can exceed the true typing time by about one 1/60 s step, which the caller's 0.03
    // s tolerance covers. Typing must be able to advance: in a paused game shown stands still and
    // the loop would not end.
    double t = 0;
    while (hud.current_line() &&
           hud.current_line()->shown < engine::ui::utf8_length(hud.current_line()->text)) {
        f.run(1.0 / 60.0);
        t += 1.0 / 60.0;
    }
    return t;
}

}  // namespace

// The expected values fit 3.0 s plus 0.03 s for each character past 20, capped at 5.0: 50
// characters give 3.0 + 30 * 0.03 = 3.9, and 87 would give 5.01 but stop at 5.0.
TEST(HudHold, follows_the_length_of_the_line_within_three_to_five_seconds) {
    struct Case {
        size_t n;
        double hold;
    };
    for (Case c : {Case{0, 3.0},
                   {1, 3.0},
                   {20, 3.0},
                   {21, 3.03},
                   {50, 3.9},
                   {86, 4.98},
                   {87, 5.0},
                   {400, 5.0}})
        EXPECT_NEAR(HUD::hold_for(chars(c.n)), c.hold, 1e-9) << c.n << " characters";
    // Characters, not bytes: 50 Cyrillic letters hold like 50 Latin ones.
    std::string cyr;
    // Each of these letters takes two bytes in UTF-8, so a count of bytes would see 100 and return
    // the 5.0 s cap.
    for (int i = 0; i < 50; ++i) cyr += "ж";
    EXPECT_NEAR(HUD::hold_for(cyr), 3.9, 1e-9);
}

TEST_F(GameUiFixture, a_line_types_at_38_ms_a_character_then_holds_before_the_next) {
    HUD& hud = make_hud();
    hud.say(chars(50));
    hud.say("вторая");
    EXPECT_TRUE(hud.dialog_active());
    EXPECT_NEAR(type_out(*this, hud), 1.9, 0.03);
    EXPECT_GE(sound.count("typeTick"), 20);  // limited to one per 34 ms, so not one per character
    EXPECT_LE(sound.count("typeTick"), 50);
    // Fifty characters hold 3.9 s after typing ends: 3.85 s is still inside the hold, and the next
    // 0.1 s passes it.
    run(3.85);
    EXPECT_EQ(hud.current_line()->text, chars(50));
    run(0.1);
    EXPECT_EQ(hud.current_line()->text, "вторая");
}

// The panel is as wide as its line (measured once per line, not every frame): it widens for a
// longer line after a short one, a speaker's name counts, and it keeps its width while the
// last line fades out.
TEST_F(GameUiFixture, the_subtitle_panel_follows_the_width_of_each_line) {
    HUD& hud = make_hud();
    auto* panel = dynamic_cast<engine::ui::Control*>(hud.root().find_child("Subtitle"));
    ASSERT_NE(panel, nullptr);
    auto width = [&] { return panel->size().x; };
    const std::string longer = "Эта строка длиннее короткой";
    hud.say("Да.");
    run(0.5);
    const float short_w = width();
    EXPECT_NEAR(short_w, 320.f, 1.f);  // the least width
    // The three characters are typed out after 0.5 s, so this skip ends the line; the skip after
    // the next say only reveals the new line at once.
    hud.skip_say();
    hud.say(longer);
    hud.skip_say();
    run(0.5);
    const float long_w = width();
    EXPECT_GT(long_w, short_w + 20.f);
    EXPECT_LT(long_w, 700.f);
    hud.clear_say();
    run(0.1);
    EXPECT_NEAR(width(), long_w, 1.f) << "fading out with its last text";
    hud.say(longer, "Клиент");
    hud.skip_say();
    run(0.5);
    EXPECT_GT(width(), long_w + 20.f) << "the speaker's name widens it";
}

TEST_F(GameUiFixture, ten_lines_at_once_keep_the_first_and_the_last_eight) {
    HUD& hud = make_hud();
    for (int i = 0; i < 10; ++i) hud.say("line " + std::to_string(i));
    ASSERT_TRUE(hud.current_line());
    EXPECT_EQ(hud.current_line()->text, "line 0");
    ASSERT_EQ(hud.waiting().size(), HUD::QUEUE_MAX);
    EXPECT_EQ(hud.waiting().front().text, "line 2");
    EXPECT_EQ(hud.waiting().back().text, "line 9");
}

TEST_F(GameUiFixture, a_full_queue_sheds_ungrouped_lines_before_grouped_ones) {
    HUD& hud = make_hud();
    hud.say("now");
    for (int i = 0; i < 8; ++i) hud.say_grouped("call " + std::to_string(i), "Клиент", "call");
    hud.say("joke");  // the only ungrouped waiting line: dropped itself
    ASSERT_EQ(hud.waiting().size(), 8u);
    EXPECT_EQ(hud.waiting().back().text, "call 7");
    EXPECT_TRUE(hud.busy_with("call"));
    EXPECT_FALSE(hud.busy_with("radio"));
    hud.say_grouped("call 8", "", "call");  // all grouped: the oldest goes
    EXPECT_EQ(hud.waiting().front().text, "call 1");
}

TEST_F(GameUiFixture, with_three_lines_waiting_each_holds_only_three_seconds) {
    HUD& hud = make_hud();
    hud.say(chars(87));
    for (int i = 0; i < 3; ++i) hud.say(std::string("x").append(std::to_string(i)));
    // The hold counts from the end of typing. With nothing waiting, 87 characters would hold for
    // 5.0 s, so x0 showing after 3.02 s proves the shorter hold.
    type_out(*this, hud);
    run(3.02);
    EXPECT_EQ(hud.current_line()->text, "x0");
}

TEST_F(GameUiFixture, skip_reveals_the_whole_line_then_moves_on_but_not_while_driving) {
    HUD& hud = make_hud();
    hud.say("первая строка");
    hud.say("вторая");
    run(0.1);
    // Space stays set for the next three frames. The driving frame ignores it; then one frame
    // reveals all 13 characters and the following one moves to the next line.
    world.space = true;
    world.driving = true;
    run(1.0 / 60.0);
    EXPECT_LT(hud.current_line()->shown, 13u);
    world.driving = false;
    run(1.0 / 60.0);
    EXPECT_EQ(hud.current_line()->shown, 13u);
    run(1.0 / 60.0);
    EXPECT_EQ(hud.current_line()->text, "вторая");
}

TEST_F(GameUiFixture, a_number_or_empty_speaker_means_no_name_and_empty_text_is_ignored) {
    HUD& hud = make_hud();
    hud.say("");
    EXPECT_FALSE(hud.dialog_active());
    hud.say("текст", "");
    EXPECT_FALSE(hud.current_line()->speaker.has_value());
    hud.toast("");
    hud.bubble("", glm::vec3(0));
    EXPECT_EQ(hud.toast_count(), 0u);
    EXPECT_EQ(hud.bubble_count(), 0u);
}

TEST_F(GameUiFixture, toasts_last_by_kind_and_at_most_five_stand_at_once) {
    HUD& hud = make_hud();
    hud.toast("хорошо", "good");
    hud.toast("плохо", "bad");
    hud.toast("внимание", "warn");
    EXPECT_EQ(sound.count("notify"), 1);
    // This adds up to 3.97 s, just past the life of the good and warn toasts; the bad one outlasts
    // them but is gone within another second.
    run(0.3 + 3.2 + 0.45 + 0.02);  // fade in, stay, fade out
    EXPECT_EQ(hud.toast_texts(), std::vector<std::string>{"плохо"});
    run(1.0);
    EXPECT_EQ(hud.toast_count(), 0u);

    for (int i = 0; i < 6; ++i) hud.toast(std::string("t").append(std::to_string(i)));
    EXPECT_EQ(hud.toast_count(), HUD::TOAST_MAX);
    EXPECT_EQ(hud.toast_texts().front(), "t1");
}

TEST_F(GameUiFixture, a_pause_freezes_typing_hint_and_bubbles_but_not_toasts) {
    HUD& hud = make_hud();
    ui.set_projector(
        [](glm::vec3 p) -> std::optional<glm::vec2> { return glm::vec2(640 + p.x, 360 - p.y); });
    hud.say(chars(40));
    hud.hint("подсказка", 6);
    hud.bubble("эй", glm::vec3(0), 2.6);
    hud.toast("тост");
    run(0.5);
    const size_t shown = hud.current_line()->shown;
    game.state = game::GameState::paused;
    run(5.0);
    EXPECT_EQ(hud.current_line()->shown, shown);
    EXPECT_EQ(hud.bubble_count(), 1u);
    EXPECT_EQ(hud.toast_count(), 0u);
    game.state = game::GameState::playing;
    // The bubble has now had 0.5 + 2.2 = 2.7 s of play against its 2.6 s, and the 5 s of pause did
    // not count. The hint has used 2.7 of its 6 s and is still at full strength.
    run(2.2);
    EXPECT_EQ(hud.bubble_count(), 0u);
    EXPECT_NEAR(hud.hint_alpha(), 1.0, 1e-9);
}

TEST_F(GameUiFixture, a_bubble_with_the_same_key_fades_the_older_one_out) {
    HUD& hud = make_hud();
    hud.bubble("первый", glm::vec3(0), 2.6, "customer");
    run(1.0);
    hud.bubble("второй", glm::vec3(0), 2.6, "customer");
    hud.bubble("чужой", glm::vec3(0), 2.6);
    run(0.35);
    EXPECT_EQ(hud.bubble_count(), 2u);
    // An anchor whose owner is gone removes its bubble.
    bool alive = true;
    hud.bubble("тень", [&alive]() -> std::optional<glm::vec3> {
        if (!alive) return std::nullopt;
        return glm::vec3(1);
    });
    alive = false;
    run(0.05);
    EXPECT_EQ(hud.bubble_count(), 2u);
}

TEST_F(GameUiFixture, flashes_raise_capped_levels_and_a_strong_hurt_holds) {
    HUD& hud = make_hud();
    for (int i = 0; i < 3; ++i) hud.flash("fire", 1.0);
    EXPECT_NEAR(hud.fire_level(), 0.9, 1e-9);
    hud.flash("hurt", 0.5);
    run(0.5);
    EXPECT_NEAR(hud.red_level(), 0.5 - 0.45, 0.02);  // no hold below 0.6
    hud.flash("hurt", 0.6);
    const double level = hud.red_level();
    // The weaker hurt faded by 0.9 a second. At that rate, a loss above 0.3 in the last 0.5 s
    // means this hold ends no later than about 0.17 s after these 1.7 s.
    run(1.7);
    EXPECT_NEAR(hud.red_level(), level, 1e-9);
    run(0.5);
    EXPECT_LT(hud.red_level(), level - 0.3);
}

TEST_F(GameUiFixture, caller_texts_never_change_the_markup) {
    HUD& hud = make_hud();
    hud.say("[color=#ff0000]красный[/color] [b]", "[i]Вася");
    hud.skip_say();
    run(1.0 / 60.0);
    world.prompt_list = {{"[E]", "взять [b]ящик"}};
    run(1.0 / 60.0);
    EXPECT_EQ(hud.prompt_texts(), std::vector<std::string>{" [E]  взять [b]ящик"});
    auto* sub = hud.root().find_child("Subtitle");
    ASSERT_NE(sub, nullptr);
    auto* text = sub->find_child_of_type<engine::ui::RichText>();
    // Tags read as markup would be missing from the plain text; the brackets of both the name and
    // the line must come through as typed.
    EXPECT_EQ(text->plain_text(), "[i]Вася: [color=#ff0000]красный[/color] [b]");
}
