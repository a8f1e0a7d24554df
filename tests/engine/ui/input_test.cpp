/*
 * Feeds mouse, touch, key and text events into the UI and checks both their effect and the
 * returned flag, which tells whether the UI used the event up or leaves it to the game. Events
 * pass from layer hooks to the focused control or, for pointers, to the control under them or the
 * one that captured them. Controls that move or open need a layout pass before they can be hit
 * again. Time matters only for tooltips and is advanced by hand through update.
 */
#include "ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/option_list.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"

using namespace engine::ui;

using Input = UiFixture;

TEST_F(Input, click_presses_a_button_and_a_release_outside_cancels) {
    auto* b = add<Button>("Войти");
    b->set_position({100, 100});
    b->set_custom_minimum_size({120, 40});
    int pressed = 0;
    // No owner is given, so the connection lasts as long as the signal. The lambda holds a local
    // by reference, so the signal must not fire once the test body has ended; the other tests here
    // connect in the same way.
    b->pressed.connect(nullptr, [&] { ++pressed; });
    EXPECT_TRUE(click({150, 120}));
    EXPECT_EQ(pressed, 1);
    mouse_button({150, 120}, true);
    mouse_move({600, 600});  // dragged away while held: still captured by the button
    EXPECT_TRUE(mouse_button({600, 600}, false));
    EXPECT_EQ(pressed, 1);
    b->set_disabled(true);
    click({150, 120});
    EXPECT_EQ(pressed, 1);
    // A click on no control is left to the game.
    EXPECT_FALSE(mouse_button({900, 500}, true));
    // The release is left to the game too, as its press captured nothing.
    EXPECT_FALSE(mouse_button({900, 500}, false));
}

TEST_F(Input, pass_and_ignore_filters_let_clicks_through) {
    auto* back = add<Button>("под");
    back->set_position({0, 0});
    back->set_custom_minimum_size({300, 300});
    auto* glass = add<Control>();
    // Added after the button and covering the whole screen, so the glass is asked first and its
    // filter alone decides whether the button is reached.
    glass->set_anchor_preset(LayoutPreset::full_rect);
    glass->mouse_filter = MouseFilter::ignore;
    int pressed = 0;
    back->pressed.connect(nullptr, [&] { ++pressed; });
    click({50, 50});
    EXPECT_EQ(pressed, 1);
    glass->mouse_filter = MouseFilter::stop;
    EXPECT_TRUE(click({50, 50}));  // stopped and used by the glass
    EXPECT_EQ(pressed, 1);
}

TEST_F(Input, tab_and_arrows_move_focus_and_enter_presses) {
    auto* box = add<VBox>();
    auto* a = box->make_child<Button>("a");
    auto* b = box->make_child<Button>("b");
    auto* c = box->make_child<Button>("c");
    c->set_disabled(true);
    int b_pressed = 0;
    b->pressed.connect(nullptr, [&] { ++b_pressed; });
    // Nothing has the focus yet, so Tab starts at the first control that can take it.
    EXPECT_TRUE(press_key("Tab"));
    EXPECT_TRUE(a->has_focus());
    EXPECT_TRUE(press_key("ArrowDown"));
    EXPECT_TRUE(b->has_focus());
    EXPECT_FALSE(press_key("ArrowDown"));  // the disabled button is skipped: nothing below
    EXPECT_TRUE(press_key("Enter"));
    EXPECT_EQ(b_pressed, 1);
    // From b the search passes the disabled c, reaches the end and starts again at a.
    EXPECT_TRUE(press_key("Tab"));
    EXPECT_TRUE(a->has_focus());      // wraps around
    EXPECT_FALSE(press_key("KeyW"));  // the game's keys stay the game's
}

TEST_F(Input, text_field_takes_cyrillic_up_to_its_length_limit) {
    auto* f = add<TextField>();
    f->set_custom_minimum_size({300, 40});
    // The limit counts characters, not bytes: 16 Cyrillic letters take 32 bytes in UTF-8.
    f->set_max_length(16);
    f->placeholder = "Ваш ник";
    std::string changed;
    std::string submitted;
    f->text_changed.connect(nullptr, [&](const std::string& t) { changed = t; });
    f->text_submitted.connect(nullptr, [&](const std::string& t) { submitted = t; });
    click({20, 20});
    ASSERT_TRUE(f->has_focus());
    EXPECT_TRUE(type_text("Бомж"));
    EXPECT_TRUE(type_text(" Валера"));
    EXPECT_EQ(f->text(), "Бомж Валера");
    EXPECT_EQ(changed, "Бомж Валера");
    // Puts the caret before the final "а", which therefore stays behind everything typed from here
    // on.
    press_key("ArrowLeft");
    press_key("Backspace");  // removes "р", a two-byte character, whole
    EXPECT_EQ(f->text(), "Бомж Валеа");
    // The field holds 10 characters, so only "р№1234" of the 12 typed ones goes in, at the caret,
    // and the rest is dropped.
    type_text("р№1234567890");
    EXPECT_EQ(f->text32().size(), 16u);
    EXPECT_EQ(f->text(), "Бомж Валер№1234а");  // six characters fitted
    key("ShiftLeft");
    // With Shift held, Home selects from the caret back to the start: 15 characters, without the
    // "а" after the caret.
    press_key("Home");
    key("ShiftLeft", false);
    EXPECT_EQ(f->selected_text(), "Бомж Валер№1234");
    // Typing replaces the selection, leaving the two new letters and the old "а".
    type_text("Ёж");
    EXPECT_EQ(f->text(), "Ёжа");
    type_text("\x01\n");  // control characters are dropped
    EXPECT_EQ(f->text(), "Ёжа");
    EXPECT_TRUE(press_key("Enter"));
    EXPECT_EQ(submitted, "Ёжа");
    // The opposite of the case with a focused button, where the same key is left to the game.
    EXPECT_TRUE(press_key("KeyW"));  // typing keys do not reach the game while editing
    EXPECT_FALSE(mouse_button({900, 600}, true));  // a click elsewhere drops the focus
    EXPECT_FALSE(f->has_focus());
    EXPECT_FALSE(type_text("x"));
}

TEST_F(Input, secret_field_shows_only_mask_characters) {
    auto* f = add<TextField>("пароль");
    f->secret = true;
    f->set_custom_minimum_size({300, 40});
    engine::render::DrawList2D dl;
    // The draw list is read without a frame having run, so the field needs its layout first.
    ui.layout();
    ui.build_draw_list(dl);
    EXPECT_EQ(f->text(), "пароль");
    // The drawn glyphs are six identical masks: one texture quad each, all the same size.
    size_t text_quads = 0;
    // A quad is two triangles, or 6 indices, so six masks make 36 text indices. Counting bytes
    // would give 12 quads, since each letter of "пароль" takes two.
    for (const auto& cmd : dl.commands)
        if (cmd.text) text_quads += cmd.index_count / 6;
    EXPECT_EQ(text_quads, 6u);
}

TEST_F(Input, fingers_keep_their_own_captures_while_dragging_sliders) {
    auto* s1 = add<Slider>();
    s1->set_position({100, 100});
    // The value is (x - 109) / 200 * 100: x 109 gives 0, 159 gives 25, 209 gives 50 and 309 gives
    // 100.
    s1->set_custom_minimum_size({218, 18});  // a 200-unit track between 9-unit ends
    s1->min = 0, s1->max = 100, s1->step = 1;
    auto* s2 = add<Slider>();
    s2->set_position({100, 300});
    s2->set_custom_minimum_size({218, 18});
    s2->min = 0, s2->max = 100, s2->step = 1;
    std::vector<float> seen;
    s1->value_changed.connect(nullptr, [&](float v) { seen.push_back(v); });
    EXPECT_TRUE(touch(0, {109, 109}, true));
    EXPECT_EQ(s1->value(), 0);
    EXPECT_TRUE(touch(1, {309, 309}, true));  // a second finger on the other slider
    EXPECT_EQ(s2->value(), 100);
    // Only x counts during a drag, so y 500, far below the slider, does not matter.
    EXPECT_TRUE(touch(0, {209, 500}, true));  // finger 0 leaves the slider: still its drag
    EXPECT_EQ(s1->value(), 50);
    EXPECT_TRUE(touch(1, {159, 120}, true));  // finger 1 over slider 1: moves slider 2 only
    EXPECT_EQ(s2->value(), 25);
    EXPECT_EQ(s1->value(), 50);
    touch(0, {209, 500}, false);
    touch(1, {159, 120}, false);
    EXPECT_FALSE(s1->is_dragging());
    // The first touch at x 109 set the value to the 0 it already had, and an unchanged value emits
    // no signal.
    EXPECT_EQ(seen, (std::vector<float>{50}));
}

TEST_F(Input, touch_drag_on_a_button_in_a_scroll_pane_scrolls_instead_of_pressing) {
    auto* pane = add<ScrollPane>();
    // Six rows of 50 make at least 300 units of content in a pane 100 high, which leaves room to
    // scroll.
    pane->set_custom_minimum_size({200, 100});
    auto* list = pane->make_child<VBox>();
    int pressed = 0;
    for (int i = 0; i < 6; ++i) {
        auto* b = list->make_child<Button>("ряд");
        b->set_custom_minimum_size({0, 50});
        b->pressed.connect(nullptr, [&] { ++pressed; });
    }
    touch(3, {50, 80}, true);
    touch(3, {50, 75}, true);  // under the threshold: still the button's
    // Now 40 units from where the finger went down: the pane takes the touch over and the button
    // loses its press.
    touch(3, {50, 40}, true);
    touch(3, {50, 30}, true);
    touch(3, {50, 30}, false);
    EXPECT_EQ(pressed, 0);
    // The finger travelled 50 units in all; the bound leaves some slack for the part spent before
    // the drag was recognised.
    EXPECT_GT(pane->scroll().y, 40);
    touch(4, {50, 20}, true);
    touch(4, {50, 20}, false);
    EXPECT_EQ(pressed, 1);  // a tap still presses
}

TEST_F(Input, a_move_of_a_finger_that_is_not_down_is_never_a_new_touch) {
    auto* b = add<Button>("Да");
    b->set_position({0, 0});
    b->set_custom_minimum_size({200, 100});
    int pressed = 0;
    b->pressed.connect(nullptr, [&] { ++pressed; });
    // Built by hand to pair a phase with a finger that never went down. The move even has down
    // set, so the handler must go by the phase.
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::touch;
    e.finger = 7;
    e.position = {50, 50};
    e.down = true;
    e.phase = engine::InputEvent::TouchPhase::move;
    EXPECT_FALSE(ui.handle_input(e));
    e.phase = engine::InputEvent::TouchPhase::up;
    e.down = false;
    EXPECT_FALSE(ui.handle_input(e));
    EXPECT_EQ(pressed, 0);
    // The same finger then works normally, so the stray events have left no state behind.
    EXPECT_TRUE(touch(7, {50, 50}, true));
    EXPECT_TRUE(touch(7, {50, 50}, false));
    EXPECT_EQ(pressed, 1);
}

TEST_F(Input, option_list_opens_a_popup_and_a_choice_closes_it) {
    auto* o = add<OptionList>();
    o->set_position({100, 100});
    o->set_custom_minimum_size({200, 40});
    o->add_item("Низко", "low");
    o->add_item("Средне", "medium");
    o->add_item("Высоко", "high");
    int chosen = -1;
    o->item_selected.connect(nullptr, [&](int i) { chosen = i; });
    click({150, 120});
    ASSERT_TRUE(o->is_open());
    // The popup has no place on screen until it is laid out, and control_at would not find its
    // rows.
    ui.layout();
    // y comes to 182, below the closed list, which ends at 140. Which row lies there depends on
    // the row height, so the checks accept the second or the third.
    Control* item = ui.control_at({150, 100 + 40 + 2 + 40});
    ASSERT_NE(item, nullptr);
    Rect r = item->global_rect();
    click(r.center());
    EXPECT_GE(chosen, 1);
    EXPECT_EQ(o->selected_value(), chosen == 1 ? "medium" : "high");
    ui.layout();
    EXPECT_FALSE(o->is_open());
    click({150, 120});
    EXPECT_TRUE(mouse_button({900, 600}, true));  // a press outside closes the list and is used up
    mouse_button({900, 600}, false);
    ui.layout();
    EXPECT_FALSE(o->is_open());
    o->arrows = true;
    o->select(2);
    // With arrows on, a click steps to the next item instead of opening the popup; from the last,
    // 2, it wraps to 0.
    click({150, 120});
    EXPECT_EQ(o->selected(), 0);
}

namespace {

// A layer that takes one key and notes the order it was asked in.
struct HookLayer : engine::ui::UiLayer {
    // Keeps a reference to the test's vector, while the tree owns the layer and outlives that
    // vector. No key may be sent after the test body ends.
    HookLayer(engine::ui::UiSystem& ui, int index, std::string takes, std::vector<int>& asked)
        : UiLayer(ui, index), takes(std::move(takes)), asked(asked) {}
    bool key_hook(const engine::InputEvent& ev) override {
        asked.push_back(index());
        // Returning true uses the key up: lower layers are not asked and the focused control does
        // not see it.
        return ev.code == takes;
    }
    std::string takes;
    std::vector<int>& asked;
};

}  // namespace

TEST_F(Input, key_hooks_see_keys_before_the_focus_highest_layer_first) {
    auto* f = add<TextField>();
    f->set_custom_minimum_size({300, 40});
    click({20, 20});
    ASSERT_TRUE(f->has_focus());
    std::vector<int> asked;
    auto* low = tree.root()->add_child(std::make_unique<HookLayer>(ui, 5, "KeyT", asked));
    auto* high = tree.root()->add_child(std::make_unique<HookLayer>(ui, 6, "KeyB", asked));
    high->visible = false;           // hidden layers are asked too
    // The top layer takes both events, so layer 5 is asked about neither.
    EXPECT_TRUE(press_key("KeyB"));  // the press and the release
    EXPECT_EQ(asked, (std::vector<int>{6, 6}));
    asked.clear();
    EXPECT_TRUE(press_key("KeyT"));
    // Layer 6 declines the press and layer 5 takes it, then the same again for the release.
    EXPECT_EQ(asked, (std::vector<int>{6, 5, 6, 5}));
    asked.clear();
    type_text("x");  // text events pass the hooks too, then reach the field
    EXPECT_EQ(asked, (std::vector<int>{6, 5}));
    EXPECT_EQ(f->text(), "x");
    (void)low;
}

TEST_F(Input, a_tooltip_shows_after_the_pointer_rests_and_a_press_or_leaving_hides_it) {
    auto* b = add<Button>("");
    b->set_position({100, 100});
    b->set_custom_minimum_size({46, 36});
    b->tooltip_text = "Отправить";
    auto* plain = add<Button>("Без подсказки");
    plain->set_position({400, 100});
    ui.update(0);
    mouse_move({120, 110});
    // Together with the next update this makes 0.8 + 0.3 = 1.1 delays, so the text appears only in
    // the second.
    ui.update(UiSystem::TOOLTIP_DELAY * 0.8);
    EXPECT_EQ(ui.tooltip(), "");
    ui.update(UiSystem::TOOLTIP_DELAY * 0.3);
    EXPECT_EQ(ui.tooltip(), "Отправить");
    ASSERT_TRUE(ui.tooltip_box()->is_visible_in_tree());
    const Rect box = ui.tooltip_box()->global_rect();
    // The box opens below and to the right of the pointer, clear of it.
    EXPECT_GT(box.pos.x, 120.f);
    EXPECT_GT(box.pos.y, 110.f);
    EXPECT_GT(box.size.x, 40.f);
    // The box takes no clicks: one on it reaches what lies below (the button's corner).
    EXPECT_EQ(ui.control_at(box.pos + glm::vec2(2, 2)), b);

    // A press hides it for the rest of this hover.
    mouse_button({120, 110}, true);
    mouse_button({120, 110}, false);
    EXPECT_EQ(ui.tooltip(), "");
    // Two full delays without a move: resting longer must not bring the text back after a press.
    ui.update(UiSystem::TOOLTIP_DELAY * 2);
    EXPECT_EQ(ui.tooltip(), "");
    // Leaving hides it at once; a control without one shows none; coming back waits again.
    mouse_move({420, 110});
    ui.update(UiSystem::TOOLTIP_DELAY * 2);
    EXPECT_EQ(ui.tooltip(), "");
    mouse_move({120, 110});
    // Half a delay shows nothing, which proves that the wait restarted; 0.6 more brings it to 1.1.
    ui.update(UiSystem::TOOLTIP_DELAY * 0.5);
    EXPECT_EQ(ui.tooltip(), "");
    ui.update(UiSystem::TOOLTIP_DELAY * 0.6);
    EXPECT_EQ(ui.tooltip(), "Отправить");
    b->hide();
    // No pointer event follows the hide, so update itself has to notice that the hovered control
    // is gone from view.
    ui.update(0.01);
    EXPECT_EQ(ui.tooltip(), "");
}

TEST_F(Input, a_tooltip_comes_from_the_nearest_ancestor_and_stays_on_screen) {
    auto* card = add<PanelContainer>();
    // The card fills x 1180 to 1280 and y 660 to 720, the bottom right corner of the screen, so a
    // box placed below and right of the pointer would run off it.
    card->set_position({1180, 660});
    card->set_custom_minimum_size({100, 60});
    card->tooltip_text = "Выгнать из комнаты до конца сессии";
    auto* inner = card->make_child<Button>("x");
    ui.update(0);
    mouse_move({1270, 710});
    // Makes sure that the pointer is over the button, which has no text of its own yet, so that
    // the text can only come from its parent.
    ASSERT_EQ(ui.control_at({1270, 710}), inner);
    ui.update(UiSystem::TOOLTIP_DELAY + 0.01);
    EXPECT_EQ(ui.tooltip(), card->tooltip_text);
    const Rect box = ui.tooltip_box()->global_rect();
    // Half a unit is allowed for rounding.
    EXPECT_LE(box.pos.x + box.size.x, 1280.5f);
    EXPECT_LE(box.pos.y + box.size.y, 720.5f);
    EXPECT_GE(box.pos.x, 0.f);
    inner->tooltip_text = "Своя";
    // Far shorter than the delay: while a tooltip is showing, a nearer text replaces it without a
    // new wait.
    ui.update(0.01);
    EXPECT_EQ(ui.tooltip(), "Своя");
}
