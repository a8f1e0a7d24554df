/*
 * Works the menu's screens by emitting the signals of their controls and checks what reaches the
 * settings, the host, the sound log and the labels. Controls are found by the caption a player
 * reads, so the tests depend on the Russian texts. A lookup returns pointers into the screen built
 * by the last show call, and a later show or a choice of quality replaces that screen. The receipt
 * tests also run frames, because its lines are revealed with sounds over time.
 */
#include "gameui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/option_list.h"
#include "engine/ui/slider.h"

using engine::json;
using game::Menu;
using game::ReceiptReport;

namespace {

// The control that follows the label captioned `caption` in its settings row.
template <class T>
T* row_control(engine::Node& root, const std::string& caption) {
    // Depth-first search that takes only the very next sibling of a label with exactly this
    // caption. If that sibling is not a T the cast gives null and the search goes on; with no
    // match at all the result is null.
    T* found = nullptr;
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
        for (size_t i = 0; i < n.child_count() && !found; ++i) {
            auto* l = dynamic_cast<engine::ui::Label*>(n.child(i));
            if (l && l->text() == caption && i + 1 < n.child_count())
                found = dynamic_cast<T*>(n.child(i + 1));
            if (!found) walk(*n.child(i));
        }
    };
    walk(root);
    return found;
}

// A check box carries its own caption, so no label is looked for. The walk does not stop at a
// match: with two boxes of the same caption the last one in tree order is returned.
engine::ui::CheckBox* check_box(engine::Node& root, const std::string& caption) {
    engine::ui::CheckBox* found = nullptr;
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
        for (auto& c : n.children()) {
            if (auto* b = dynamic_cast<engine::ui::CheckBox*>(c.get()); b && b->text() == caption)
                found = b;
            walk(*c);
        }
    };
    walk(root);
    return found;
}

std::vector<std::string> label_texts(engine::Node& root) {
    std::vector<std::string> out;
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
        for (auto& c : n.children()) {
            if (auto* l = dynamic_cast<engine::ui::Label*>(c.get())) out.push_back(l->text());
            walk(*c);
        }
    };
    walk(root);
    return out;
}

ReceiptReport sample_report() {
    ReceiptReport r;
    r.ending = "good";
    // The receipt cuts 754.8 s to 754, which reads as 12:34 and gives the receipt number 1754. The
    // line values add up to the total: 6300 - 1500 + 0 = 4800.
    r.time = 754.8;
    r.lines = {
        {"Коробки: 7 на месте, 0 не в той комнате", 6300}, {"Сломано: 1", -1500}, {"Чаевые", 0}};
    r.total = 4800;
    r.stats = std::map<std::string, long long>{{"broken", 1}, {"beers", 2}};
    return r;
}

}  // namespace

TEST_F(GameUiFixture, settings_options_store_the_values_of_their_captions) {
    Menu& menu = make_menu();
    menu.show_settings([] {});
    struct Case {
        std::string row, caption;
        json stored;
    };
    // Each entry pairs a caption with the JSON value it must store: automatic shadows are null, on
    // and off are booleans, frame limits and scales are numbers, and "Без лимита" is 0.
    const std::vector<Case> cases = {
        {"Разрешение рендера", "70%", 0.7},
        {"Разрешение рендера", "100%", 1.0},
        {"Лимит FPS", "45", 45},
        {"Лимит FPS", "Без лимита", 0},
        {"Тени", "Выкл", false},
        {"Тени", "Вкл", true},
        {"Тени", "Авто", nullptr},
        {"Эффекты (SSAO, свечение)", "Выкл", false},
        {"Дальность прорисовки", "Далеко", "high"},
        {"Трава", "Средне", "mid"},
        {"Трава", "Нет", "off"},
        {"Управление", "Сенсорное", "mobile"},
        {"Размер джойстика", "Большой", "l"},
    };
    for (const Case& c : cases) {
        auto* o = row_control<engine::ui::OptionList>(menu.screen_box(), c.row);
        ASSERT_NE(o, nullptr) << c.row;
        int idx = -1;
        for (size_t i = 0; i < o->item_count(); ++i)
            if (o->caption(i) == c.caption) idx = int(i);
        ASSERT_GE(idx, 0) << c.caption;
        o->item_selected.emit(idx);
        // The chain of conditions turns a row's caption into its settings key. Its last branch is
        // postOn, so a row added to the cases without a branch of its own would be compared with
        // the wrong key.
        EXPECT_EQ(settings.g(c.row == "Размер джойстика"       ? "joySize"
                             : c.row == "Управление"           ? "controlMode"
                             : c.row == "Тени"                 ? "shadowsOn"
                             : c.row == "Трава"                ? "grassDensity"
                             : c.row == "Лимит FPS"            ? "fpsCap"
                             : c.row == "Дальность прорисовки" ? "drawDist"
                             : c.row == "Разрешение рендера"   ? "renderScale"
                                                               : "postOn"),
                  c.stored)
            << c.row << " / " << c.caption;
    }
    // The file holds what was stored.
    auto saved = engine::parse_json(*files.read_user_file(game::Settings::PATH));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["joySize"], "l");
}

TEST_F(GameUiFixture, settings_sliders_and_checks_store_numbers_and_flags) {
    Menu& menu = make_menu();
    std::vector<std::string> announced;
    settings.changed.connect(&menu, [&](const std::string& k) { announced.push_back(k); });
    menu.show_settings([] {});
    auto* master = row_control<engine::ui::Slider>(menu.screen_box(), "Общая громкость");
    ASSERT_NE(master, nullptr);
    EXPECT_FLOAT_EQ(master->value(), 0.8f);
    master->set_value(0.35f);
    // 0.35f widened to double is about 0.349999994, too far off for this comparison, so the value
    // has to be rounded on its way to the settings. The field of view is stored whole: 90.4
    // becomes 90.
    EXPECT_DOUBLE_EQ(settings.number("master", 0), 0.35);
    auto* fov = row_control<engine::ui::Slider>(menu.screen_box(), "Угол обзора");
    fov->set_value(90.4f);
    EXPECT_EQ(settings.g("fov"), json(90.0));
    auto* prof = check_box(menu.screen_box(), "Крепкие выражения");
    ASSERT_NE(prof, nullptr);
    EXPECT_TRUE(prof->is_pressed());
    prof->set_pressed(false);
    EXPECT_EQ(settings.g("profanity"), false);
    EXPECT_FALSE(i18n.profanity());
    EXPECT_EQ(announced, (std::vector<std::string>{"master", "fov", "profanity"}));
}

TEST_F(GameUiFixture, choosing_a_quality_rebuilds_the_screen_keeping_its_back_action) {
    Menu& menu = make_menu();
    int backs = 0;
    menu.show_settings([&] { ++backs; });
    auto* q = row_control<engine::ui::OptionList>(menu.screen_box(), "Качество");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->selected(), 0);  // automatic
    q->item_selected.emit(3);
    EXPECT_EQ(settings.g("quality"), "high");
    EXPECT_EQ(settings.g("qualityAuto"), false);
    // Choosing a quality rebuilds the screen, so the list is looked up again; the old pointer
    // belongs to the screen before.
    q = row_control<engine::ui::OptionList>(menu.screen_box(), "Качество");
    EXPECT_EQ(q->selected(), 3);
    q->item_selected.emit(0);
    EXPECT_EQ(settings.g("qualityAuto"), true);
    // An unknown stored render scale shows the automatic caption.
    settings.s["renderScale"] = 0.75;
    menu.show_settings([&] { ++backs; });
    EXPECT_EQ(
        row_control<engine::ui::OptionList>(menu.screen_box(), "Разрешение рендера")->selected(),
        0);
    menu.find_button("Назад")->pressed.emit();
    EXPECT_EQ(backs, 1);
}

TEST_F(GameUiFixture, main_and_pause_screens_call_the_main_scene) {
    Menu& menu = make_menu();
    game.state = game::GameState::menu;
    menu.show_main();
    EXPECT_TRUE(menu.visible);
    EXPECT_NEAR(menu.vignette_strength(), 0.3, 1e-9);
    menu.find_button("Играть")->pressed.emit();
    menu.find_button("Выход")->pressed.emit();
    game.state = game::GameState::paused;
    menu.show_pause();
    EXPECT_NEAR(menu.vignette_strength(), 0.55, 1e-9);
    EXPECT_EQ(menu.find_button("Мультиплеер (до 4 игроков)"), nullptr);
    menu.find_button("Продолжить")->pressed.emit();
    menu.find_button("Начать заново")->pressed.emit();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"start_game", "quit", "resume", "restart"}));
    EXPECT_EQ(sound.count("uiClick"), 4);
    menu.hide_all();
    EXPECT_FALSE(menu.visible);
}

// The emoji and the space after it are cut off together. An emoji without an icon, such as the
// beer mug, stays in the text and the icon name is empty.
TEST(MenuIcons, a_leading_known_emoji_becomes_the_icon) {
    EXPECT_EQ(Menu::_strip_icon("🔄 Вернуться"),
              (std::pair<std::string, std::string>{"Вернуться", "refresh"}));
    EXPECT_EQ(Menu::_strip_icon("🌐 Комнаты"),
              (std::pair<std::string, std::string>{"Комнаты", "globe"}));
    EXPECT_EQ(Menu::_strip_icon("🍺 Пиво"), (std::pair<std::string, std::string>{"🍺 Пиво", ""}));
}

TEST_F(GameUiFixture, the_receipt_reveals_lines_then_the_total_then_the_stamp) {
    Menu& menu = make_menu();
    game.state = game::GameState::ending;
    menu.show_ending(sample_report());
    // The labels are read before a frame has run, so their texts must be in the tree from the
    // start, ahead of the timed reveal.
    const auto texts = label_texts(menu.screen_box());
    auto has = [&](const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    EXPECT_TRUE(has("НАКЛАДНАЯ № 1754 · ВАЛМОРА, кв. 12"));
    EXPECT_TRUE(has("+6\u202F300 ₽"));
    EXPECT_TRUE(has("-1\u202F500 ₽"));
    EXPECT_TRUE(has("0 ₽"));
    EXPECT_TRUE(has("ИТОГО: 4\u202F800 ₽"));
    EXPECT_TRUE(has("12:34   "));
    EXPECT_FALSE(has("ХУЛИГАН ДНЯ: ТЫ"));
    sound.played.clear();
    run(3.0);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"typewriter", "typewriter", "typewriter",
                                                      "coins", "stamp"}));
    EXPECT_FALSE(menu.reveal_running());
}

TEST_F(GameUiFixture, a_second_receipt_stops_the_first_reveal) {
    Menu& menu = make_menu();
    menu.show_ending(sample_report());
    // After 0.1 s the first receipt is still being revealed. If the second did not stop it, its
    // typewriter sounds would turn up in the log after the clear.
    run(0.1);
    ReceiptReport empty;
    empty.ending = "fire";
    empty.stats = std::map<std::string, long long>{{"hooligan", 2}};
    menu.show_ending(empty);
    EXPECT_EQ(menu.receipt_seq(), 2);
    sound.played.clear();
    run(2.0);
    // No lines: the total with its coins, 0.45 s later the stamp, then the hooligan's.
    EXPECT_EQ(sound.played, (std::vector<std::string>{"coins", "stamp", "stamp"}));
    EXPECT_TRUE([&] {
        auto t = label_texts(menu.screen_box());
        return std::find(t.begin(), t.end(), "ХУЛИГАН ДНЯ: ТЫ") != t.end();
    }());
}

TEST_F(GameUiFixture, receipt_reads_a_report_record_and_shows_peer_names_literally) {
    // The record mixes good fields with wrong types: the second line has a number as text and a
    // word as value, and is kept with the value 0. With no stats field, stats stays unset and the
    // figures come from the players.
    json j = {{"ending", "poor"},
              {"time", 61},
              {"lines", {{{"text", "Диван"}, {"value", 1200}}, {{"text", 5}, {"value", "x"}}}},
              {"total", 1200},
              {"debt", 0},
              {"players",
               {{{"nick", "[color=#f00]Вася[/color]"},
                 {"col", 1},
                 {"st", {{"hooligan", 1}, {"fines", 300}}}},
                {{"nick", "Петя"}, {"col", -5}, {"st", {{"hooligan", 1}}}}}}};
    ReceiptReport r = ReceiptReport::from_json(j);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].value, 0);
    EXPECT_FALSE(r.stats.has_value());
    Menu& menu = make_menu();
    menu.show_ending(r);
    auto t = label_texts(menu.screen_box());
    auto has = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
    EXPECT_TRUE(has("[color=#f00]Вася[/color]"));
    // The nick is put in capitals whole, the letters inside the brackets included, as for any
    // plain text.
    EXPECT_TRUE(has("ХУЛИГАН ДНЯ: [COLOR=#F00]ВАСЯ[/COLOR]"));  // the first of a tie
    EXPECT_TRUE(has("300 ₽"));
    EXPECT_TRUE(has("НАКЛАДНАЯ № 1061 · ВАЛМОРА, кв. 12"));
    // A value that is not an object gives a report with the ending "fail" and no lines instead of
    // an error.
    ReceiptReport bad = ReceiptReport::from_json(json("not a report"));
    EXPECT_EQ(bad.ending, "fail");
    EXPECT_TRUE(bad.lines.empty());
}
