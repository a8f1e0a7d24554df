// The network screens, the lobby's choices, the chat overlay and the emote wheel, driven
// headless over a network service of fake data.
#include <SDL2/SDL_keycode.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "game/core/inp.h"
#include "game/player/emotes.h"
#include "game/ui/emote_wheel.h"
#include "game/ui/lobby_ui.h"
#include "game/ui/net_ui.h"
#include "gameui_fixture.h"

using engine::json;
using game::LobbyModel;
using game::LobbyPlayer;

namespace {

// Queries are answered from plain members that a test may set at will. The actions leave text in
// calls, in the order they came, apart from the setters: the nick goes to nicks, the password to
// pass and a filter to filters. Changing a member tells no one, so a test that wants the screens
// to follow must emit the matching signal itself.
struct FakeNet : game::MenuNet {
    json room_list = json::array();
    std::string error, nick = "Вася", address = "10.0.0.7", pass;
    // With me and owner equal, the local player starts as the room's owner. A ping of -1 or 0
    // leaves the ping out of the board's status line, while 42 adds "~42 мс".
    int ping = -1, port = 24565, me = 1, owner = 1, max = 4;
    bool filters[2] = {false, false};
    bool host = true, dedicated_server = false, listen = true, locked = false, is_started = false;
    bool playing = false;
    // A negative value means no countdown is running; zero is not used for that.
    double cd = -1.0;
    // Each value here is also offered by cfg_values under the same key, so the steppers find their
    // place and caption. A test that wants an unknown value has to write one in, as with day 25.
    json config = {{"prologue", true}, {"day", 20},    {"diff", "normal"}, {"color", "mint"},
                   {"bag", false},     {"ff", "full"}, {"town", "medium"}, {"fines", true},
                   {"late", true},     {"max", 4}};
    // The fields are id, nick, colour index, ready flag and ping in milliseconds.
    std::vector<LobbyPlayer> players{{1, "Вася", 0, true, 0}};
    std::vector<std::string> calls;
    std::vector<std::string> nicks;

    const json& rooms() const override { return room_list; }
    const std::string& room_error() const override { return error; }
    int dir_ping_ms() const override { return ping; }
    // The bool doubles as the index: false reads filters[0] and true reads filters[1].
    bool hide_filter(bool s) const override { return filters[s]; }
    void set_hide_filter(bool s, bool on) override { filters[s] = on; }
    std::string nick_text() const override { return nick; }
    std::string last_address() const override { return address; }
    int last_port() const override { return port; }
    void set_join_password(const std::string& t) override { pass = t; }
    void set_nick(const std::string& t) override { nicks.push_back(t); }
    void fetch_rooms() override { calls.push_back("fetch"); }
    void create_room(const std::string& t) override { calls.push_back("create:" + t); }
    void join_room(const json& r) override { calls.push_back("join_room:" + r.value("name", "")); }
    int join_game(const std::string& ip, int p) override {
        calls.push_back("join:" + ip + ":" + std::to_string(p));
        return 0;
    }
    // The comma expression records the call first and then yields 1 as the result. Only the port
    // gets into the record; the flag is dropped.
    int host_game(int p, bool) override { return calls.push_back("host:" + std::to_string(p)), 1; }
    // Ownership is worked out rather than stored, so changing me or owner alone is enough to turn
    // the local player into a guest.
    bool is_owner() const override { return me == owner; }
    bool is_host() const override { return host; }
    bool dedicated() const override { return dedicated_server; }
    int my_id() const override { return me; }
    int owner_id() const override { return owner; }
    bool started() const override { return is_started; }
    // This and mp() read the same flag, so playing = true means a network game in progress and
    // false means single player.
    bool in_game() const override { return playing; }
    bool mp() const override { return playing; }
    double countdown() const override { return cd; }
    const json& cfg() const override { return config; }
    json cfg_values(const std::string& key) const override {
        // In nlohmann's brace syntax a list made wholly of pairs that start with a string becomes
        // an object, so the outer braces give a map. {true, false} does not start with a string
        // and stays an array, as do the longer lists.
        static const json v = {{"prologue", {true, false}},
                               {"day", {15, 20, 30, 40, 0}},
                               {"diff", {"easy", "normal", "hard"}},
                               {"color", {"default", "random", "peach", "mint", "sky", "lemon"}},
                               {"bag", {false, true}},
                               {"ff", {"off", "push", "full"}},
                               {"town", {"calm", "medium", "aggressive"}},
                               {"fines", {true, false}},
                               {"late", {true, false}},
                               {"max", {2, 3, 4}}};
        // An unknown key gives an empty array instead of throwing.
        return v.value(key, json::array());
    }
    int max_players() const override { return max; }
    bool room_locked() const override { return locked; }
    bool listen_host() const override { return listen; }
    std::vector<LobbyPlayer> lobby_players() const override { return players; }
    void req(const std::string& a, const json& arg) override {
        // dump() writes compact JSON, so a request reads like req:cfg:{"diff":"hard"}, and one
        // without an argument ends in "null". Expected strings must have no spaces.
        calls.push_back("req:" + a + ":" + arg.dump());
    }
    void send_chat(const std::string& t) override { calls.push_back("chat:" + t); }
    void emote(const std::string& id) override { calls.push_back("emote:" + id); }
    // Matches the whole string anywhere in the record, so it proves that a call happened but not
    // when or how often. Tests that care about order look at calls.back().
    bool called(const std::string& c) const {
        return std::find(calls.begin(), calls.end(), c) != calls.end();
    }
};

struct NetScreens : GameUiFixture {
    FakeNet net;
    // A plain pointer to a node handed over to the tree; null until open_menu runs, and the
    // helpers below dereference it unchecked.
    game::Menu* menu = nullptr;

    // Adds a further menu on each call and points menu and the game's slot at the newest one. An
    // earlier menu stays in the tree unless the test frees it.
    game::Menu& open_menu() {
        menu = tree.root()->add_child(std::make_unique<game::Menu>(
            ui, theme, game::Menu::Deps{game, i18n, settings, &sound, &host, &net}));
        game.set(game::Slot::menu, menu);
        return *menu;
    }
    // Finds the n-th button, counted from 0, with exactly this caption, walking depth first with a
    // parent before its children. Hidden buttons count too, so a null result means that no such
    // button exists under the menu, not merely that it is out of sight.
    engine::ui::Button* button(const std::string& text, int n = 0) {
        engine::ui::Button* found = nullptr;
        std::function<void(engine::Node&)> walk = [&](engine::Node& node) {
            for (auto& c : node.children()) {
                // The order of the conditions matters: n drops only on a matching caption. With n
                // = 2 the first two matches take it to 0 and the third is kept; after that it is
                // negative and cannot match again.
                if (auto* b = dynamic_cast<engine::ui::Button*>(c.get());
                    b && b->text() == text && n-- == 0 && !found)
                    found = b;
                walk(*c);
            }
        };
        walk(*menu);
        return found;
    }
    // Emits the signal directly, with no mouse event, hit test or look at whether the button is
    // enabled. A failed ASSERT here leaves only this helper, so the calling test goes on to its
    // next line.
    void press(const std::string& text, int n = 0) {
        auto* b = button(text, n);
        ASSERT_NE(b, nullptr) << text;
        b->pressed.emit();
    }
    // The text field of the row labelled `label`.
    engine::ui::TextField* field(const std::string& label) {
        engine::ui::TextField* found = nullptr;
        std::function<void(engine::Node&)> walk = [&](engine::Node& node) {
            // Walks by index because the field is recognised as the sibling right after its label.
            // If that sibling is something other than a text field the cast gives null and the
            // search goes on.
            for (size_t i = 0; i < node.child_count(); ++i) {
                auto* l = dynamic_cast<engine::ui::Label*>(node.child(i));
                if (l && l->text() == label && i + 1 < node.child_count())
                    found = dynamic_cast<engine::ui::TextField*>(node.child(i + 1));
                if (!found) walk(*node.child(i));
            }
        };
        walk(*menu);
        return found;
    }
    // Takes a new dump on each call, so two calls around a signal show the state before and after
    // it.
    json board() { return menu->mp_dump(); }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        std::function<void(engine::Node&)> walk = [&](engine::Node& node) {
            for (auto& c : node.children()) {
                auto* ctl = dynamic_cast<engine::ui::Control*>(c.get());
                // A hidden control is skipped together with its whole subtree, so the texts
                // collected are those of visible branches. Nodes that are not controls are still
                // walked through.
                if (ctl && !ctl->is_visible()) continue;
                if (auto* l = dynamic_cast<engine::ui::Label*>(c.get())) out.push_back(l->text());
                walk(*c);
            }
        };
        walk(*menu);
        return out;
    }
    // Compares whole texts, so part of a label does not match.
    bool has_label(const std::string& t) {
        auto all = labels();
        return std::find(all.begin(), all.end(), t) != all.end();
    }
};

// Builds a complete record except for desc; the port is the same for every room, so tests tell
// rooms apart by name.
json room(const char* name, int players, int max, bool started, bool locked) {
    return {{"name", name},       {"port", 24600},      {"players", players},
            {"max_players", max}, {"started", started}, {"locked", locked}};
}

}  // namespace

// read() gives an empty result for a string or an array. Inside an object, a value of the wrong
// type is treated like a missing one: "many" is no number, so players is 0, and 1 is no bool, so
// locked is false.
TEST(BoardRoom, missing_keys_take_the_defaults_and_non_records_are_skipped) {
    EXPECT_FALSE(game::BoardRoom::read(json("room")));
    EXPECT_FALSE(game::BoardRoom::read(json::array({1})));
    auto r = game::BoardRoom::read(json{{"players", "many"}, {"locked", 1}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Комната");
    EXPECT_EQ(r->players, 0);
    EXPECT_EQ(r->max_players, 4);
    EXPECT_FALSE(r->started);
    EXPECT_FALSE(r->locked);
    EXPECT_EQ(r->desc, "");
    // The defaults of 0 players out of 4 leave room, so a record with nothing usable in it does
    // not count as full.
    EXPECT_FALSE(r->full());
}

TEST(BoardRoom, quick_play_never_picks_a_locked_full_or_started_room) {
    // Each entry is ruled out for one reason of its own: A has started, "junk" is no record, B
    // holds 4 of 4 and C is locked. The pick must therefore be empty until D arrives.
    json rooms = json::array({room("A", 1, 4, true, false), "junk", room("B", 4, 4, false, false),
                              room("C", 0, 4, false, true)});
    EXPECT_FALSE(game::quick_play_pick(rooms));
    rooms.push_back(room("D", 1, 4, false, false));
    rooms.push_back(room("E", 0, 4, false, false));
    ASSERT_TRUE(game::quick_play_pick(rooms));
    // D has one player and E none, yet D wins: the list's order decides, not how empty a room is.
    EXPECT_EQ(game::quick_play_pick(rooms)->name, "D");
}

TEST(BoardRoom, a_port_field_that_is_not_a_whole_number_takes_the_default) {
    // Spaces round the number are dropped, but "12.5" is refused as a whole instead of being read
    // as 12. The values 0 and 65536 lie just outside the 1 to 65535 range of ports.
    const std::vector<std::pair<std::string, int>> cases = {
        {"24600", 24600}, {" 7777 ", 7777}, {"", 24565},      {"abc", 24565},      {"12.5", 24565},
        {"-3", 24565},    {"0", 24565},     {"65536", 24565}, {"999999999", 24565}};
    for (auto& [text, want] : cases) EXPECT_EQ(game::port_field(text, 24565), want) << text;
}

// The status line counts raw entries while the notices show usable, unfiltered records, so the two
// numbers may differ. The same list is shown under both filters, then without them, then behind an
// error.
TEST_F(NetScreens, the_board_counts_the_whole_list_and_shows_its_empty_texts) {
    open_menu().show_mp();
    EXPECT_EQ(board()["screen"], "mp");
    EXPECT_EQ(board()["status"]["text"], "Найдено комнат: 0");
    EXPECT_TRUE(has_label("На доске пусто — создайте первую комнату."));
    EXPECT_TRUE(net.called("fetch"));

    net.room_list =
        json::array({room("Full", 4, 4, false, false), 7, room("Go", 1, 4, true, false)});
    // Between them the two filters hide the full room and the started one, so no notice is left
    // although the count stays at 3.
    net.filters[0] = net.filters[1] = true;
    net.ping = 0;
    net.rooms_changed.emit();
    EXPECT_EQ(board()["status"]["text"], "Найдено комнат: 3");  // the whole list, filtered or not
    EXPECT_TRUE(has_label("Под фильтр ничего не подходит."));
    EXPECT_TRUE(board()["notices"].empty());

    net.filters[0] = net.filters[1] = false;
    net.ping = 42;
    net.rooms_changed.emit();
    EXPECT_EQ(board()["status"]["text"], "Найдено комнат: 3  ·  пинг до сервера ~42 мс");
    // Three entries give two notices, because the bare 7 is counted but cannot be drawn as a room.
    ASSERT_EQ(board()["notices"].size(), 2u);
    EXPECT_EQ(board()["notices"][0]["button"], "Комната заполнена");
    EXPECT_EQ(board()["notices"][0]["enabled"], false);
    // A started room with free places keeps a working join button; what disables a notice here is
    // being full.
    EXPECT_EQ(board()["notices"][1]["players"], "Игроков: 1/4 · играют");
    EXPECT_EQ(board()["notices"][1]["button"], "Войти");

    net.error = "Сервер комнат недоступен (код 0)";
    net.rooms_changed.emit();
    // The error takes the place of both count and ping, even though the list still has entries.
    EXPECT_EQ(board()["status"]["text"], net.error);
    EXPECT_NE(board()["status"]["color"], "#ffffff");

    // Network texts: amber lightened while waiting, red lightened otherwise.
    net.status_changed.emit("Подключение к 1.2.3.4:24565…");
    // Copied out before the next signal replaces the status. The colours are compared with each
    // other, not with fixed values, so shades may be tuned as long as the two states stay
    // different.
    const std::string waiting = board()["status"]["color"];
    net.status_changed.emit("Хост не отвечает");
    EXPECT_NE(board()["status"]["color"], waiting);
    EXPECT_EQ(board()["status"]["text"], "Хост не отвечает");
}

TEST_F(NetScreens, quick_play_joins_the_first_free_room_or_asks_for_a_new_one) {
    net.room_list = json::array({room("Busy", 2, 4, true, false)});
    open_menu().show_mp();
    // A password left from an earlier attempt must be emptied before quick play goes on, or it
    // would still be set for the next room.
    net.pass = "old";
    press("Быстрая игра");
    EXPECT_EQ(net.pass, "");
    ASSERT_FALSE(net.calls.empty());
    const std::string made = net.calls.back();
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // rest of the text is then parsed as the room's number, which has to have three digits.
    ASSERT_EQ(made.rfind("create:Быстрая ", 0), 0u) << made;
    const int n = std::stoi(made.substr(std::string("create:Быстрая ").size()));
    EXPECT_GE(n, 100);
    EXPECT_LE(n, 999);
    EXPECT_EQ(board()["status"]["text"], "Свободных комнат нет — создаём новую…");

    net.room_list.push_back(room("Free", 1, 4, false, false));
    // Without this signal the menu is not told of the new entry. "Busy" comes first but has
    // started, so the pick passes on to "Free".
    net.rooms_changed.emit();
    press("Быстрая игра");
    EXPECT_EQ(net.calls.back(), "join_room:Free");
    EXPECT_EQ(board()["status"]["text"], "Заходим в «Free»…");
}

// An edit in the nick field has to reach the network whichever button is pressed, without a
// separate confirmation.
TEST_F(NetScreens, a_nick_typed_on_the_board_is_taken_by_every_action) {
    net.room_list = json::array({room("Free", 1, 4, false, false)});
    struct Case {
        std::string button;
        int n;
    };
    int k = 0;
    for (const Case& c : std::vector<Case>{{"Быстрая игра", 0},
                                           {"Создать комнату", 0},
                                           {"Прямое подключение", 0},
                                           {"Войти", 0}}) {
        open_menu().show_mp();
        net.nicks.clear();
        auto* nick = field("Ник");
        ASSERT_NE(nick, nullptr);
        // The number makes every nick different, from "Петя1" to "Петя4", so a nick left from an
        // earlier round cannot satisfy a later one.
        const std::string typed = "Петя" + std::to_string(++k);
        nick->set_text(typed);
        press(c.button, c.n);
        ASSERT_FALSE(net.nicks.empty()) << c.button;
        // Looks at the first nick set, so a stale one sent before the typed one would be caught.
        EXPECT_EQ(net.nicks.front(), typed) << c.button;
        // The old menu is queued for freeing and one frame is run before the next round adds its
        // own, so the rounds do not search each other's widgets.
        menu->queue_free();
        run(1.0 / 60);
    }
}

TEST_F(NetScreens, blank_names_and_addresses_are_refused_and_bad_ports_fall_back) {
    open_menu().show_mp();
    press("Создать комнату");
    EXPECT_EQ(menu->screen(), "create_room");
    // Spaces alone count as empty, so a message is shown and no room is made.
    field("Название")->set_text("   ");
    press("Создать и войти");
    EXPECT_TRUE(has_label("Введите название"));
    // Each record is checked because calls already holds the "fetch" from opening the board, so it
    // cannot simply be expected to be empty.
    for (auto& c : net.calls) EXPECT_NE(c.rfind("create:", 0), 0u);

    menu->show_mp();
    press("Прямое подключение");
    EXPECT_EQ(field("Адрес хоста")->placeholder, "IP хоста, например 192.168.1.20");
    field("Адрес хоста")->set_text("  ");
    press("Подключиться");
    EXPECT_TRUE(has_label("Введите IP хоста"));
    field("Адрес хоста")->set_text("10.1.2.3");
    // Unlike a blank address, an unreadable port does not stop the connection: 24565 is used
    // instead.
    field("Порт (UDP)")->set_text("port");
    press("Подключиться");
    EXPECT_EQ(net.calls.back(), "join:10.1.2.3:24565");
    EXPECT_TRUE(has_label("Подключение к 10.1.2.3…"));
}

TEST_F(NetScreens, the_password_prompt_dials_again_and_its_back_empties_the_password) {
    open_menu().show_password(json::object());
    EXPECT_EQ(menu->screen(), "password");
    auto* f = field("Пароль");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->secret);
    // The spaces must be trimmed before the password is stored, or the comparison below would
    // fail.
    f->set_text(" secret ");
    press("Войти");
    EXPECT_EQ(net.pass, "secret");
    EXPECT_EQ(net.calls.back(), "join:10.0.0.7:24565");
    EXPECT_TRUE(has_label("Подключение…"));
    press("Назад к комнатам");
    // Leaving must empty the password, so that it is not carried over to whatever room is chosen
    // next.
    EXPECT_EQ(net.pass, "");
    EXPECT_EQ(menu->screen(), "mp");
}

TEST_F(NetScreens, a_locked_notice_opens_the_prompt_for_its_room) {
    net.room_list = json::array({room("Locked", 1, 4, false, true)});
    open_menu().show_mp();
    // The notice and the prompt both have a button with this caption. The first press opens the
    // prompt and the second submits it, this time joining by the room's record and not by the last
    // address.
    press("Войти");
    EXPECT_EQ(menu->screen(), "password");
    field("Пароль")->set_text("x");
    press("Войти");
    EXPECT_EQ(net.calls.back(), "join_room:Locked");
}

namespace {

// Builds the model without any widgets. The translator returns its key unchanged, so captions that
// come from translations show up as keys, and the empty list at the end means no known addresses.
LobbyModel model(const FakeNet& net, const std::string& mode = "lobby") {
    return LobbyModel::build(net, mode, [](const std::string& k) { return k; }, {});
}

}  // namespace

// The model is a snapshot, so it is built again after each change to the network's state. The same
// room is seen first by its owner, then by a guest, then by the owner during a countdown.
TEST(LobbyModel, the_status_line_follows_the_owner_and_the_guests) {
    FakeNet net;
    LobbyModel m = model(net);
    EXPECT_EQ(m.status, "Можно начинать (или подождать друзей)");
    EXPECT_TRUE(m.start_shown);
    EXPECT_TRUE(m.start_enabled);

    net.players.push_back({2, "Петя", 1, false, 0});
    m = model(net);
    EXPECT_EQ(m.status, "Ждём готовности: Петя");
    // One guest who is not ready is enough to block the start, and the status names who is being
    // waited for.
    EXPECT_FALSE(m.start_enabled);
    EXPECT_EQ(m.cards[1].stamp, "ЖДЁМ");
    EXPECT_EQ(m.cards[0].stamp, "");  // the owner has none

    net.players[1].ready = true;
    m = model(net);
    EXPECT_EQ(m.status, "Все готовы — можно начинать!");
    EXPECT_EQ(m.cards[1].stamp, "ГОТОВ");

    // The viewpoint moves to the guest while owner stays 1. The ready button's caption now says
    // how to take readiness back.
    net.me = 2;
    m = model(net);
    EXPECT_EQ(m.status, "Ждём, пока владелец (Вася) начнёт…");
    EXPECT_EQ(m.ready_caption, "Готов! (нажми, чтобы отменить)");
    net.players[1].ready = false;
    m = model(net);
    EXPECT_EQ(m.status, "Нажми «Я готов», когда будешь готов");
    EXPECT_EQ(m.ready_caption, "Я готов");

    net.me = 1;
    // The seconds are rounded up, so 4.2 shows as 5. The countdown line wins even though the guest
    // is not ready at this point, and the cancel button takes the start button's place.
    net.cd = 4.2;
    m = model(net);
    EXPECT_EQ(m.status, "Старт через 5…");
    EXPECT_FALSE(m.start_shown);
    EXPECT_TRUE(m.cancel_shown);
    EXPECT_EQ(m.countdown, 5);
}

TEST(LobbyModel, controls_for_owner_guest_listen_host_and_dedicated_server) {
    FakeNet net;
    net.players = {{1, "Host", 0, true, 0}, {2, "Guest", 1, false, 250}, {3, "Third", 2, true, 60}};
    LobbyModel m = model(net);  // the listen host owns the room
    EXPECT_TRUE(m.cards[0].actions.empty());
    // The owner's own card offers nothing, and on a listen host the other cards offer no handing
    // over of the room.
    EXPECT_EQ(m.cards[1].actions, (std::vector<std::string>{"kick", "ban"}));
    EXPECT_TRUE(m.groups[0].steppers[0].arrows);
    EXPECT_TRUE(m.pass_row);
    EXPECT_FALSE(m.pass_state_row);
    EXPECT_FALSE(m.ready_shown);
    EXPECT_EQ(m.cards[1].ping, "250 мс");
    // The two pings lie on either side of a colour limit: 250 ms is red and 60 ms is green. A ping
    // of 0 gives no text.
    EXPECT_EQ(m.cards[1].ping_colour, game::UITheme::RED);
    EXPECT_EQ(m.cards[2].ping_colour, game::UITheme::GREEN);
    EXPECT_EQ(m.cards[0].ping, "");

    // A guest sees the same settings without arrows, and a line saying whether there is a password
    // in place of the row that sets it.
    net.me = 2;  // a guest
    m = model(net);
    for (auto& c : m.cards) EXPECT_TRUE(c.actions.empty());
    for (auto& g : m.groups)
        for (auto& s : g.steppers) EXPECT_FALSE(s.arrows);
    EXPECT_FALSE(m.pass_row);
    EXPECT_TRUE(m.pass_state_row);
    EXPECT_EQ(m.pass_state, " Без пароля");
    EXPECT_FALSE(m.start_shown);
    EXPECT_FALSE(m.cancel_shown);
    EXPECT_TRUE(m.ready_shown);
    // Colour 0 belongs to player 1 and is taken. Colour 1 is the viewer's own, marked as mine and
    // not as taken.
    EXPECT_TRUE(m.colours[0].taken);
    EXPECT_TRUE(m.colours[1].mine);
    EXPECT_FALSE(m.colours[1].taken);

    // A dedicated server's room: player 2 owns it; anyone may be made owner.
    net.listen = false;
    net.host = false;
    net.owner = 2;
    // Removing player 1 shifts the cards: index 0 is now the owner, player 2, and index 1 is
    // player 3, whose actions are checked next.
    net.players.erase(net.players.begin());
    m = model(net);
    EXPECT_EQ(m.cards[1].actions, (std::vector<std::string>{"kick", "ban", "owner"}));
    EXPECT_EQ(m.address, "");

    // In this mode the status does not speak of readiness: it is empty for the owner and tells
    // anyone else who may kick or ban.
    m = model(net, "players");
    EXPECT_EQ(m.status, "");
    net.me = 3;
    m = model(net, "players");
    EXPECT_EQ(m.status, "Выгнать или забанить может только владелец");
    EXPECT_EQ(m.cards[0].stamp, "");
}

TEST(LobbyModel, values_without_a_caption_show_a_question_mark_and_colours_their_names) {
    FakeNet net;
    // 25 is not among the values offered for day, so there is no caption for it and the stepper
    // shows "?".
    net.config["day"] = 25;
    // The colour's name is looked up under "colors." plus the value. Other keys come back
    // unchanged, so the caption expected for ff cannot have come from this translator.
    const LobbyModel m = LobbyModel::build(
        net, "lobby", [](const std::string& k) { return k == "colors.mint" ? "Мятный" : k; }, {});
    std::map<std::string, std::string> shown;
    for (auto& g : m.groups)
        for (auto& s : g.steppers) shown[s.key] = s.value;
    EXPECT_EQ(shown["day"], "?");
    EXPECT_EQ(shown["color"], "Мятный");
    EXPECT_EQ(shown["ff"], "Можно (урон)");
    EXPECT_EQ(m.groups.size(), 3u);
}

TEST(LobbyModel, steppers_wrap_around) {
    const json v = {15, 20, 30, 40, 0};
    // The second argument is a value, not an index. 0 is the last entry, so a step forward wraps
    // to 15, and a step back from 15 wraps to 0.
    EXPECT_EQ(game::step_value(v, 0, 1), 15);
    EXPECT_EQ(game::step_value(v, 15, -1), 0);
    EXPECT_EQ(game::step_value(v, 20, 1), 30);
    EXPECT_EQ(game::step_value(v, 99, 1), 20);  // not among them: counted as the first
    // With nothing to choose from the result is null, not an error.
    EXPECT_TRUE(game::step_value(json::array(), 1, 1).is_null());
}

TEST(LobbyModel, the_countdown_sounds_horn_and_stamp_at_five_stamps_then_horn_at_one) {
    std::vector<std::string> heard;
    int last = -1;
    // The number is fed in as it would be on successive updates. The second 5 checks that a
    // repeated number stays silent, and -1 that the end of the countdown hides it without a sound.
    for (int n : {5, 5, 4, 3, 2, 1, -1}) {
        auto cue = game::countdown_cue(last, n);
        if (cue.changed) last = n;
        for (auto& s : cue.sounds) heard.push_back(std::to_string(n) + s);
        if (n == -1) {
            EXPECT_FALSE(cue.shown);
        }
    }
    EXPECT_EQ(heard,
              (std::vector<std::string>{"5horn", "5stamp", "4stamp", "3stamp", "2stamp", "1horn"}));
}

TEST(LobbyModel, the_address_line_keeps_lan_ipv4_only) {
    // Loopback, link-local 169.254, IPv6 and the three-part "1.2.3" drop out; the rest keep their
    // order. With no address left the line shows "?" for the IP.
    EXPECT_EQ(game::lan_addresses(
                  {"127.0.0.1", "192.168.1.20", "169.254.3.4", "10.0.0.2", "fe80::1", "1.2.3"}),
              (std::vector<std::string>{"192.168.1.20", "10.0.0.2"}));
    FakeNet net;
    auto m = LobbyModel::build(net, "lobby", [](const std::string& k) { return k; }, {});
    EXPECT_EQ(m.address, "Друзьям: IP ? · порт 24565 (UDP)");
}

TEST_F(NetScreens, the_lobby_slams_a_new_ready_stamp_once_and_sends_requests) {
    net.players.push_back({2, "Петя", 1, false, 0});
    open_menu().show_lobby();
    run(0.1);
    ASSERT_NE(menu->lobby(), nullptr);
    EXPECT_EQ(menu->screen(), "lobby");
    // The stamp's sound is compared with its count just before the change, so sounds made while
    // the lobby opened do not matter.
    const long before = sound.count("stamp");
    net.players[1].ready = true;
    net.players_changed.emit();
    EXPECT_EQ(sound.count("stamp"), before + 1);
    // The second signal brings no new readiness. If the lobby did not remember who had been ready,
    // every refresh would slam the stamp again.
    net.lobby_changed.emit();
    EXPECT_EQ(sound.count("stamp"), before + 1);
    press("›", 2);  // the difficulty's next value
    EXPECT_TRUE(net.called(R"(req:cfg:{"diff":"hard"})"));
    // Stepping a setting also shows the hint for that same key.
    EXPECT_EQ(menu->lobby()->dump()["hint"], game::lobby_hint("diff"));
    press("Начать игру");
    EXPECT_TRUE(net.called("req:start:null"));

    // The overlay follows the sign of the countdown, but it is told of the change through
    // lobby_changed.
    net.cd = 5.0;
    net.lobby_changed.emit();
    EXPECT_TRUE(menu->lobby()->dump()["countdown_shown"]);
    net.cd = -1.0;
    net.lobby_changed.emit();
    EXPECT_FALSE(menu->lobby()->dump()["countdown_shown"]);

    // Square-bracket markup in a nick or message must come out as typed, not be taken as
    // formatting; nick and text are joined with a colon.
    net.chat_msg.emit("[b]Петя", "[color=red]hi", glm::vec4(1));
    run(0.05);
    EXPECT_EQ(menu->lobby()->dump()["chat"].back(), "[b]Петя: [color=red]hi");
}

TEST_F(NetScreens, the_owner_actions_light_up_over_their_card_and_name_themselves) {
    // A dedicated server's room: this player owns it, so every action is offered.
    net.host = false;
    net.listen = false;
    net.me = net.owner = 2;
    net.players = {{2, "Вася", 0, true, 0}, {3, "Петя", 1, false, 0}};
    open_menu().show_lobby();
    run(0.1);
    // Finds a button by its tooltip and, unlike button(), only if it is visible through its whole
    // chain of parents. If several match, the last one wins.
    auto tipped = [&](const std::string& tip) {
        engine::ui::Button* found = nullptr;
        std::function<void(engine::Node&)> walk = [&](engine::Node& node) {
            for (auto& c : node.children()) {
                auto* b = dynamic_cast<engine::ui::Button*>(c.get());
                if (b && b->tooltip_text == tip && b->is_visible_in_tree()) found = b;
                walk(*c);
            }
        };
        walk(*menu);
        return found;
    };
    for (const char* tip : {"Отправить", "Поставить пароль", "Выгнать", "Забанить до конца сессии",
                            "Сделать владельцем"})
        EXPECT_NE(tipped(tip), nullptr) << tip;
    engine::ui::Button* kick = tipped("Выгнать");
    ASSERT_NE(kick, nullptr);
    // The buttons are faded through the alpha of the strip that holds them, so this one value
    // speaks for the whole row.
    engine::ui::Control* acts = kick->parent_control();
    EXPECT_FLOAT_EQ(acts->modulate.a, game::LobbyUI::ACTIONS_FAINT);

    // Goes through the UI's own mouse handling, then runs 0.05 s so that the lobby can react to
    // the new hover before anything is checked.
    auto move = [&](glm::vec2 p) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_motion;
        e.position = p;
        ui.handle_input(e);
        run(0.05);
    };
    // Anywhere on the card, its margins, the nick or its strip, brings them up.
    engine::ui::Control* card = acts->parent_control()->parent_control();
    const engine::ui::Rect r = card->global_rect();
    // The three points are a corner of the card, its middle and its left edge at half height. The
    // pointer is moved to (5, 5) after each one, so every point has to light the strip up by
    // itself.
    for (glm::vec2 at :
         {r.pos + glm::vec2(3, 2), r.center(), r.pos + glm::vec2(10, r.size.y / 2)}) {
        move(at);
        EXPECT_FLOAT_EQ(acts->modulate.a, 1.0f) << at.x << "," << at.y;
        move({5, 5});
        EXPECT_FLOAT_EQ(acts->modulate.a, game::LobbyUI::ACTIONS_FAINT);
    }
    // Resting on a button shows its tooltip.
    move(kick->global_rect().center());
    // The tooltip appears only after its delay, so the pointer has to rest a little longer than
    // that.
    run(engine::ui::UiSystem::TOOLTIP_DELAY + 0.05);
    EXPECT_EQ(ui.tooltip(), "Выгнать");

    // On a touch screen they are always drawn fully.
    settings.s["controlMode"] = "mobile";
    // The lobby is shown again after the setting changes, and the button is then looked up afresh
    // instead of through the earlier kick and acts pointers.
    menu->show_lobby();
    run(0.1);
    move({5, 5});
    ASSERT_NE(tipped("Выгнать"), nullptr);
    EXPECT_FLOAT_EQ(tipped("Выгнать")->parent_control()->modulate.a, 1.0f);
}

TEST_F(NetScreens, the_players_panel_has_only_the_back_button) {
    bool back = false;
    open_menu().show_players([&] { back = true; });
    run(0.05);
    EXPECT_EQ(menu->screen(), "players");
    // button() also finds hidden buttons, so null here means these were not created for the panel
    // at all.
    EXPECT_EQ(button("Начать игру"), nullptr);
    EXPECT_EQ(button("Выйти"), nullptr);
    press("Назад");
    EXPECT_TRUE(back);
}

// Adds what the chat and the wheel need on top of the menu: real input state and a callback whose
// last value is kept in captured.
struct Overlays : NetScreens {
    game::Inp inp{settings};
    game::OverlayDeps deps() {
        return {ui, theme, game, inp, net, [this](bool on) { captured = on; }};
    }
    // Starts out true; opening the wheel must turn it false and closing the wheel must turn it
    // true again.
    bool captured = true;
    // Makes a key press, not a release. Letters, digits and signs are passed by code alone, while
    // Escape and F5 are given a keycode as well.
    engine::InputEvent key(const std::string& code, int32_t keycode = 0) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::key;
        e.code = code;
        e.keycode = keycode;
        e.down = true;
        return e;
    }
};

TEST_F(Overlays, the_chat_keeps_nine_lines_and_fades_them) {
    net.playing = true;
    open_menu();
    auto* chat = tree.root()->add_child(std::make_unique<game::NetUI>(deps()));
    for (int i = 0; i < 10; ++i)
        net.chat_msg.emit("Петя", "line " + std::to_string(i), glm::vec4(1));
    ASSERT_EQ(chat->line_count(), 9u);
    EXPECT_EQ(chat->dump()["lines"][0]["text"], "Петя: line 1");
    run(13.0);
    // Index 8 is the newest line. It is at half strength after 13 seconds and gone after 14, yet
    // it is still stored, as opening the chat brings it back to full opacity.
    EXPECT_NEAR(chat->line_opacity(8), 0.5, 0.02);
    run(1.0);
    EXPECT_EQ(chat->line_opacity(8), 0.0);
    EXPECT_TRUE(ui.handle_input(key("KeyT")));
    EXPECT_TRUE(chat->is_open());
    EXPECT_TRUE(inp.typing);
    EXPECT_EQ(chat->line_opacity(8), 1.0);
}

TEST_F(Overlays, t_is_refused_with_the_inventory_the_wheel_or_single_player) {
    open_menu();
    make_hud();
    auto* chat = tree.root()->add_child(std::make_unique<game::NetUI>(deps()));
    EXPECT_FALSE(chat->open_chat());  // single player
    net.playing = true;
    // The typing flag is shared by whatever holds the keyboard, so the key must be turned down
    // without being taken, leaving it to the current holder.
    inp.typing = true;  // the wheel or the network pause holds the keyboard
    EXPECT_FALSE(ui.handle_input(key("KeyT")));
    inp.typing = false;
    world.inventory = true;
    // An open inventory blocks the chat even in a network game; once it is closed the same call
    // succeeds.
    game.get<game::HUD>(game::Slot::hud)->toggle_inventory(true);
    EXPECT_FALSE(chat->open_chat());
    game.get<game::HUD>(game::Slot::hud)->toggle_inventory(false);
    EXPECT_TRUE(chat->open_chat());
}

TEST_F(Overlays, esc_closes_the_chat_unseen_and_a_blank_line_sends_nothing_here) {
    net.playing = true;
    open_menu();
    auto* chat = tree.root()->add_child(std::make_unique<game::NetUI>(deps()));
    ASSERT_TRUE(chat->open_chat());
    EXPECT_TRUE(ui.handle_input(key("F5", SDLK_F5)));  // typed keys never restart the room
    EXPECT_TRUE(chat->is_open());
    EXPECT_TRUE(ui.handle_input(key("Escape", SDLK_ESCAPE)));  // taken: the pause never sees it
    EXPECT_FALSE(chat->is_open());
    EXPECT_FALSE(inp.typing);
    // An ordinary close cleared the typing flag above. Closing over the network pause must leave
    // it set, because the pause screen still needs the keyboard.
    menu->show_pause();  // the network pause keeps the keyboard
    inp.typing = false;
    ASSERT_TRUE(chat->open_chat());
    chat->close_chat();
    EXPECT_TRUE(inp.typing);
}

TEST_F(Overlays, the_wheel_stands_on_its_ellipse_and_answers_its_keys) {
    // Button 0 stands at the top and the rest follow clockwise. Of 12, number 3 is a quarter turn
    // on, at x = 300, and number 6 is at the bottom, at y = 235, so the ellipse is wider than it
    // is high.
    EXPECT_NEAR(game::EmoteWheel::button_offset(0, 12).x, 0.0f, 1e-3f);
    EXPECT_NEAR(game::EmoteWheel::button_offset(0, 12).y, -235.0f, 1e-3f);
    EXPECT_NEAR(game::EmoteWheel::button_offset(3, 12).x, 300.0f, 1e-3f);
    EXPECT_NEAR(game::EmoteWheel::button_offset(6, 12).y, 235.0f, 1e-3f);

    open_menu();
    auto* wheel = tree.root()->add_child(std::make_unique<game::EmoteWheel>(deps()));
    EXPECT_FALSE(ui.handle_input(key("KeyB")));  // single player
    // Each button stands on the ellipse round the screen's centre, captioned with its label,
    // which is also its tooltip.
    wheel->visible = true;
    run(0.02);
    const size_t n = game::Emotes::LIST.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& e = game::Emotes::LIST[i];
        auto* b = dynamic_cast<engine::ui::Button*>(
            wheel->find_child(std::string("Emote_") + e.id, true));
        ASSERT_NE(b, nullptr) << e.id;
        EXPECT_EQ(b->text(), e.label);
        EXPECT_EQ(b->tooltip_text, e.label);
        // (640, 360) is the middle of the 1280 by 720 screen, which turns the button's centre into
        // an offset. The tolerance of 0.6 leaves room for rounding to whole pixels.
        const glm::vec2 c = b->global_rect().center() - glm::vec2(640, 360);
        EXPECT_NEAR(c.x, game::EmoteWheel::button_offset(i, n).x, 0.6f) << e.id;
        EXPECT_NEAR(c.y, game::EmoteWheel::button_offset(i, n).y, 0.6f) << e.id;
    }
    wheel->visible = false;
    net.playing = true;
    // These three keys carry the number row on past 9, picking the tenth, eleventh and twelfth
    // emotes, which are indices 9 to 11.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Digit0", game::Emotes::LIST[9].id},
        {"Minus", game::Emotes::LIST[10].id},
        {"Equal", game::Emotes::LIST[11].id}};
    for (auto& [code, id] : cases) {
        // A choice closes the wheel, so it has to be opened again for every key.
        ASSERT_TRUE(ui.handle_input(key("KeyB")));
        EXPECT_TRUE(wheel->is_open());
        EXPECT_FALSE(captured);
        EXPECT_TRUE(ui.handle_input(key(code)));
        EXPECT_FALSE(wheel->is_open());
        EXPECT_EQ(net.calls.back(), "emote:" + id);
        EXPECT_TRUE(captured);
    }
    // Closing with its own key, with Escape or by a click beside the buttons must send nothing, so
    // the number of calls has to be the same at the end.
    const size_t before = net.calls.size();
    for (auto closing : {key("KeyB"), key("Escape", SDLK_ESCAPE)}) {
        ASSERT_TRUE(ui.handle_input(key("KeyB")));
        EXPECT_TRUE(ui.handle_input(closing));
        EXPECT_FALSE(wheel->is_open());
    }
    ASSERT_TRUE(wheel->open());
    run(0.02);
    engine::InputEvent click;
    click.type = engine::InputEvent::Type::mouse_button;
    click.button = 1;
    click.down = true;
    click.position = {20, 20};  // beside every button
    ui.handle_input(click);
    EXPECT_FALSE(wheel->is_open());
    EXPECT_EQ(net.calls.size(), before);
}
