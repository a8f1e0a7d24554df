/*
 * Draws the multiplayer lobby, and in "players" mode a shorter list of players, from the state a
 * MenuNet reports. LobbyModel::build turns that state into plain texts and flags with no widgets
 * involved; LobbyUI makes its widgets once in _build and copies a fresh model into them in
 * _refresh. Buttons don't change the model: they send requests through MenuNet, whose
 * lobby_changed and players_changed signals lead back to _refresh. Widgets replaced during a
 * refresh are parked in _graveyard until the next frame_update, because the refresh may have been
 * started by one of their own handlers.
 */
#include "game/ui/lobby_ui.h"
#include "game/core/fmt.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/render_world.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/text_field.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_system.h"
#include "game/core/i18n.h"
#include "game/core/sinks.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using engine::json;
using namespace engine::ui;

namespace {

// Moves each channel the fraction f of the way to white and keeps alpha: 0.4 with f = 0.35 gives
// 0.61.
glm::vec4 lighten(glm::vec4 c, float f) {
    return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}

glm::vec4 darken(glm::vec4 c, float f) {
    return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a};
}

// Six digits, without alpha. Channels are clamped first, so a value outside 0..1 can't print more
// than two digits.
std::string hex_of(glm::vec4 c) {
    auto b = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return fmt("#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
}

// A negative index counts as 0 and one past the end wraps: 5 in a palette of 4 gives entry 1. An
// empty palette gives white, which also avoids a division by zero.
glm::vec4 colour_of(const MenuNet& net, int col) {
    const auto all = net.colors();
    if (all.empty()) return glm::vec4(1);
    return all[size_t(std::max(col, 0)) % all.size()];
}

// Reads a colour out of a chat line's JSON. Anything but an array of at least three gives white;
// within an array, a channel that is no number stays at 1, and so does a missing alpha.
glm::vec4 chat_colour(const json& c) {
    glm::vec4 out(1);
    if (c.is_array() && c.size() >= 3)
        for (size_t i = 0; i < 4 && i < c.size(); ++i)
            if (c[i].is_number()) out[int(i)] = float(std::clamp(c[i].get<double>(), 0.0, 1.0));
    return out;
}

constexpr const char* HORN = "amb1/horn_far";

// Anything other than "kick" and "ban" is taken as handing over the ownership.
const char* owner_action_tip(const std::string& action) {
    return action == "kick"  ? "Выгнать"
           : action == "ban" ? "Забанить до конца сессии"
                             : "Сделать владельцем";
}

}  // namespace

// The settings in the order they are shown. Rows of one group must stand together, since a new
// heading starts wherever the group changes. The captions of each row must follow the order of
// MenuNet's cfg_values for that key: build matches them by index alone. Captions starting with
// "colors." are translation keys, the others are shown as they are.
const std::vector<LobbySetting>& lobby_settings() {
    static const std::vector<LobbySetting> ALL = {
        {"Игра", "prologue", "Пролог (поездка)", {"Вкл", "Выкл"}},
        {"Игра", "day", "Длина дня", {"15 мин", "20 мин", "30 мин", "40 мин", "Без лимита"}},
        {"Игра", "diff", "Сложность", {"Лёгкая", "Обычная", "Сложная"}},
        {"Игра",
         "color",
         "Цвет стен",
         {"Как в заказе", "Случайный", "colors.peach", "colors.mint", "colors.sky",
          "colors.lemon"}},
        {"Игра", "bag", "Сумка", {"У каждого своя", "Общая на всех"}},
        {"Двор", "ff", "Удары по своим", {"Нельзя", "Только толчки", "Можно (урон)"}},
        {"Двор", "town", "Жители", {"Спокойные", "Обычные", "Злые"}},
        {"Двор", "fines", "Штрафы от жителей", {"Да", "Нет"}},
        {"Комната", "late", "Вход в начатую игру", {"Разрешён", "Закрыт"}},
        {"Комната", "max", "Макс. игроков", {"2", "3", "4"}},
    };
    return ALL;
}

// Returns null for a key without a hint; the stepper then leaves the earlier hint standing.
const char* lobby_hint(const std::string& key) {
    if (key == "diff")
        return "Лёгкая: вещи прочнее, штрафы ×0.6, времени ×1.3. Сложная: вещи хрупче, штрафы "
               "×1.4, времени ×0.8.";
    if (key == "ff") return "«Только толчки» — без урона, просто отталкивает.";
    if (key == "bag") return "Общая сумка — 4 слота на всех: положил один, видят все.";
    if (key == "late") return "Если закрыт — после старта зайти смогут только вылетевшие игроки.";
    return nullptr;
}

namespace {

// Position of v in the array, or -1 if it is missing or values is no array. Two numbers are
// compared as doubles, so 2 matches 2.0.
int index_of(const json& values, const json& v) {
    if (!values.is_array()) return -1;
    for (size_t i = 0; i < values.size(); ++i) {
        const json& o = values[i];
        if (o.is_number() && v.is_number() ? o.get<double>() == v.get<double>() : o == v)
            return int(i);
    }
    return -1;
}

// A player's ready or waiting mark on his card: a rubber stamp in a frame of its own ink,
// solid and large enough to read at a glance (the stamp font's worn strokes, thinned by a
// faint colour and a haze of the same ink, were lost at card size).
std::unique_ptr<engine::ui::PanelContainer> card_stamp(UITheme& theme, const std::string& text,
                                                       glm::vec4 ink) {
    auto box = std::make_unique<engine::ui::PanelContainer>("Stamp");
    auto st = UITheme::sb_flat(with_alpha(ink, 0.1f), 3, 8, 1, 2, ink);
    st->set_content_margins(8, 4, 8, 0);  // the font's line stands high in its box
    box->style = st;
    box->size_flags_v = size_flags::SHRINK_CENTER;
    box->set_custom_minimum_size({88, 0});
    box->set_rotation_degrees(-4);
    box->pivot_follows_center = true;
    box->mouse_filter = MouseFilter::ignore;
    auto* l = box->make_child<Label>(text, "StampText");
    if (auto f = theme.font("stamp")) l->font = f;
    l->font_size = 25;
    l->font_color = ink;
    l->h_align = HAlign::center;
    l->v_align = VAlign::center;
    l->mouse_filter = MouseFilter::ignore;
    return box;
}

}  // namespace

// Steps round the list in either direction. In C++ the remainder of a negative number is negative,
// hence the added n: from index 0 of 3, a step of -1 gives (-1 + 3) % 3 = 2. A current value not
// in the list counts as index 0, so a step of +1 then lands on the second entry. Without values
// the result is null, which the arrow buttons take as nothing to send.
json step_value(const json& values, const json& current, int dir) {
    if (!values.is_array() || values.empty()) return nullptr;
    const int n = int(values.size());
    const int i = std::max(index_of(values, current), 0);
    return values[size_t(((i + dir) % n + n) % n)];
}

// Below 80 ms is green, 80 to 179 the warning colour, 180 and above red.
glm::vec4 ping_colour(int ms) {
    return ms < 80 ? UITheme::GREEN : ms < 180 ? UITheme::WARN : UITheme::RED;
}

// Keeps dotted IPv4 addresses that other machines might reach. 127.x is the machine's own
// loopback, and 169.254.x is what an interface gives itself when it was assigned no address. The
// text is only checked for three dots, not parsed.
std::vector<std::string> lan_addresses(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const std::string& a : all)
        if (std::count(a.begin(), a.end(), '.') == 3 && a.rfind("127.", 0) != 0 &&
            a.rfind("169.254.", 0) != 0)
            out.push_back(a);
    return out;
}

// Lists the IPv4 address of each network interface, loopback included; lan_addresses does the
// choosing. If the system call fails, the list is empty and the lobby shows "?" instead of an
// address.
std::vector<std::string> machine_ipv4() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char buf[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) out.push_back(buf);
    }
    // getifaddrs allocates the list, and it must be released here after the last use of its
    // entries.
    freeifaddrs(list);
    return out;
}

// Compares the number on screen with the new one and says what to show and play. From -1 to 3 it
// gives horn and stamp, 3 to 2 a stamp, 2 to 1 a horn. From 1 to 0 it is changed but hidden and
// silent. An unchanged number gives an empty cue, so repeated refreshes within one second don't
// repeat the sound.
CountdownCue countdown_cue(int last, int number) {
    CountdownCue cue;
    if (number == last) return cue;
    cue.changed = true;
    if (last < 0 && number > 0) cue.sounds.push_back("horn");
    cue.shown = number > 0;
    if (number <= 0) return cue;
    cue.sounds.push_back(number > 1 ? "stamp" : "horn");
    return cue;
}

// Computes everything the screen shows from the network state, without touching widgets or sound.
// The addresses and the translator come in as arguments, so this does no system calls or lookups
// of its own.
LobbyModel LobbyModel::build(const MenuNet& net, const std::string& mode,
                             const std::function<std::string(const std::string&)>& tr,
                             const std::vector<std::string>& addresses) {
    LobbyModel m;
    m.mode = mode;
    const bool lobby = mode != "players";
    const bool owner = net.is_owner();
    const bool started = net.started();
    const auto players = net.lobby_players();
    const int me = net.my_id(), owner_id = net.owner_id();
    if (lobby) {
        m.title = "Лобби";
        if (!net.room_title().empty()) m.title += ": " + net.room_title();
        // Only a host who plays on his own machine sees the address line; on a dedicated server it
        // stays empty.
        if (net.is_host() && !net.dedicated()) {
            std::string joined;
            for (const std::string& a : addresses) joined += (joined.empty() ? "" : ", ") + a;
            m.address = fmt("Друзьям: IP %s · порт %d (UDP)", joined.empty() ? "?" : joined.c_str(),
                            net.session_port());
        }
    } else {
        m.title = "Игроки";
    }
    m.count = fmt("Игроки %d/%d", int(players.size()), net.max_players());
    if (net.room_locked()) m.count += "  · вход по паролю";

    for (const LobbyPlayer& p : players) {
        PlayerCard c;
        c.id = p.id;
        c.nick = p.nick + (p.id == me ? " (ты)" : "");
        c.colour = colour_of(net, p.col);
        c.crown = p.id == owner_id;
        // A ping of zero or less is shown as no text at all, so the colour worked out for it on
        // the next line doesn't matter.
        c.ping = p.ping > 0 ? fmt("%d мс", p.ping) : "";
        c.ping_colour = ping_colour(p.ping);
        c.ready = p.ready;
        // The owner gets no stamp: his readiness isn't waited for. Once the game has started
        // nobody has one.
        if (lobby && !started && p.id != owner_id) c.stamp = p.ready ? "ГОТОВ" : "ЖДЁМ";
        // With a listening host, player 1 is the host himself, and the room runs on his machine.
        // Even an owner who is someone else gets no buttons on that card.
        const bool playing_host = p.id == 1 && net.listen_host();
        if (owner && p.id != me && !playing_host) {
            c.actions = {"kick", "ban"};
            // Ownership can be handed over only where the room isn't run by one of the players.
            if (!net.listen_host()) c.actions.push_back("owner");
        }
        m.cards.push_back(std::move(c));
    }
    // The players list needs only the title, count, cards and status. The fields below keep their
    // defaults, and _refresh returns early in this mode as well.
    if (!lobby) {
        m.status = owner ? "" : "Выгнать или забанить может только владелец";
        return m;
    }

    const auto all = net.colors();
    int my_col = -1;
    for (const LobbyPlayer& p : players)
        if (p.id == me) my_col = p.col;
    for (size_t i = 0; i < all.size(); ++i) {
        ColourButton b;
        b.colour = all[i];
        // my_col stays -1 if this player isn't in the list yet, and then no button is marked as
        // his.
        b.mine = int(i) == my_col;
        for (const LobbyPlayer& p : players)
            if (p.id != me && size_t(p.col) == i) b.taken = true;
        m.colours.push_back(b);
    }
    bool my_ready = false;
    for (const LobbyPlayer& p : players)
        if (p.id == me) my_ready = p.ready;
    m.ready_shown = !owner && !started;
    m.ready_caption = my_ready ? "Готов! (нажми, чтобы отменить)" : "Я готов";

    const json& cfg = net.cfg();
    for (const LobbySetting& s : lobby_settings()) {
        // Opens a new group whenever the heading changes, so steppers are always added to the last
        // one.
        if (m.groups.empty() || m.groups.back().title != s.group) m.groups.push_back({s.group, {}});
        Stepper st;
        st.key = s.key;
        st.caption = s.caption;
        const json values = net.cfg_values(s.key);
        // Looks up where the configured value stands among the allowed ones, then takes the
        // caption at the same index. A missing key, an unknown value or an index beyond the
        // captions all end in "?".
        const int i = cfg.is_object() && cfg.contains(s.key) ? index_of(values, cfg[s.key]) : -1;
        if (i >= 0 && size_t(i) < s.values.size()) {
            const std::string v = s.values[size_t(i)];
            st.value = v.rfind("colors.", 0) == 0 ? tr(v) : v;
        } else {
            st.value = "?";
        }
        // Only the owner may change settings, and only before the start; the others see the values
        // without arrows.
        st.arrows = owner && !started;
        m.groups.back().steppers.push_back(std::move(st));
    }
    m.pass_row = owner;
    m.pass_state_row = !owner;
    m.pass_state = net.room_locked() ? " Вход по паролю" : " Без пароля";

    const double cd = net.countdown();
    // Rounded up, so 2.1 s left shows 3. Zero still counts as a running countdown, and -1 means
    // there is none.
    m.countdown = cd >= 0.0 ? int(std::ceil(cd)) : -1;
    std::vector<std::string> waiting;
    // The owner is left out, so a room with him alone has nobody to wait for and Start is enabled.
    for (const LobbyPlayer& p : players)
        if (p.id != owner_id && !p.ready) waiting.push_back(p.nick);
    // Start and Cancel take turns: for the owner exactly one of them is shown, depending on
    // whether a countdown is running.
    m.start_shown = owner && cd < 0.0;
    m.start_enabled = waiting.empty();
    m.cancel_shown = owner && cd >= 0.0;
    // A running countdown outranks the other messages. After that the owner reads whom he is
    // waiting for, and the others what they should do themselves.
    if (cd >= 0.0) {
        m.status = fmt("Старт через %d…", m.countdown);
    } else if (owner) {
        if (!waiting.empty()) {
            m.status = "Ждём готовности: ";
            for (size_t i = 0; i < waiting.size(); ++i) m.status += (i ? ", " : "") + waiting[i];
        } else {
            m.status = players.size() >= 2 ? "Все готовы — можно начинать!"
                                           : "Можно начинать (или подождать друзей)";
        }
    } else {
        std::string owner_nick;
        for (const LobbyPlayer& p : players)
            if (p.id == owner_id) owner_nick = p.nick;
        m.status = my_ready ? fmt("Ждём, пока владелец (%s) начнёт…", owner_nick.c_str())
                            : "Нажми «Я готов», когда будешь готов";
    }
    return m;
}

// A snapshot of the model for dump. Steppers are keyed by setting, so their grouping isn't kept,
// and the password state is written as an empty string when its row is hidden.
json LobbyModel::to_json() const {
    json cards_j = json::array();
    for (const PlayerCard& c : cards)
        cards_j.push_back({{"id", c.id},
                           {"nick", c.nick},
                           {"crown", c.crown},
                           {"ping", c.ping},
                           {"ping_color", hex_of(c.ping_colour)},
                           {"stamp", c.stamp},
                           {"actions", c.actions}});
    json colours_j = json::array();
    for (const ColourButton& b : colours)
        colours_j.push_back({{"color", hex_of(b.colour)}, {"taken", b.taken}, {"mine", b.mine}});
    json steppers = json::object();
    for (const Group& g : groups)
        for (const Stepper& s : g.steppers)
            steppers[s.key] = {{"caption", s.caption}, {"value", s.value}, {"arrows", s.arrows}};
    return {{"mode", mode},
            {"title", title},
            {"address", address},
            {"count", count},
            {"status", status},
            {"cards", cards_j},
            {"colors", colours_j},
            {"ready", {{"shown", ready_shown}, {"caption", ready_caption}}},
            {"steppers", steppers},
            {"pass_row", pass_row},
            {"pass_state", pass_state_row ? pass_state : std::string()},
            {"start", {{"shown", start_shown}, {"enabled", start_enabled}}},
            {"cancel", {{"shown", cancel_shown}, {"enabled", cancel_shown}}},
            {"countdown", countdown}};
}

LobbyUI::LobbyUI(Menu& menu, std::string mode, std::function<void()> back)
    : VBox("LobbyUI"),
      _menu(menu),
      _net(menu.net()),
      _mode(mode == "players" ? "players" : "lobby"),
      _back(std::move(back)) {
    separation = 8;
}

LobbyUI::~LobbyUI() = default;

void LobbyUI::_click() {
    if (SoundSink* s = _menu.sound()) s->play("uiClick");
}

// Makes a themed button whose press plays the click and then runs fn, which may be empty. The
// click comes first because fn can switch to another screen, as the leave button does.
Button* LobbyUI::_button(Control& into, const std::string& text, const std::string& icon,
                         std::function<void()> fn, bool primary) {
    auto* b = into.make_child<Button>(text);
    _menu.theme().style_button(*b, primary, icon);
    b->pressed.connect(this, [this, fn = std::move(fn)] {
        _click();
        if (fn) fn();
    });
    return b;
}

void LobbyUI::enter_tree() {
    // Entering the tree again must not build a second set of widgets or connect the signals twice.
    if (_built) return;
    _built = true;
    _build();
}

// Creates the widgets, mostly with empty texts, and connects the signals; the last step is a
// _refresh that fills them. Members for lobby-only widgets are set only in lobby mode.
void LobbyUI::_build() {
    UITheme& theme = _menu.theme();
    const bool lobby = _mode == "lobby";
    // Without a UI system to ask, the layout falls back to the base size. On 1280 by 720 the lobby
    // pane gets 1060 by 650, the screen less 70 being the limit in height.
    const glm::vec2 screen =
        _menu.ui_system() ? _menu.ui_system()->interface_size() : UiSystem::BASE_SIZE;
    auto* pane = make_child<ScrollPane>("LobbyPane");
    pane->horizontal = false;
    pane->set_custom_minimum_size(
        {lobby ? std::min(1060.f, screen.x - 70.f) : 640.f, std::min(screen.y - 70.f, 660.f)});
    auto* box = pane->make_child<VBox>("LobbyBox");
    box->separation = 8;
    box->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    _title = box->make_child<Label>("");
    theme.heading(*_title, 44);
    _title->h_align = HAlign::center;
    if (lobby && _net.is_host() && !_net.dedicated()) {
        // Read once and kept, so that each _refresh can reuse the list without asking the system
        // again.
        _addresses = lan_addresses(machine_ipv4());
        // This early model serves only for the address line, which needs no translation, so the
        // translator passes keys through.
        auto m = LobbyModel::build(
            _net, _mode, [](const std::string& k) { return k; }, _addresses);
        auto* addr = box->make_child<Label>(m.address);
        addr->font_size = 15;
        addr->font_color = UITheme::WARN;
        addr->h_align = HAlign::center;
    }
    auto* cols = box->make_child<HBox>("Columns");
    cols->separation = 22;
    // The columns take the pane's spare height, so the left one's spacer can push its status
    // line and buttons to the bottom.
    if (lobby) cols->size_flags_v = size_flags::FILL | size_flags::EXPAND;
    auto* left = cols->make_child<VBox>("Left");
    left->separation = 6;
    left->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    _count = left->make_child<Label>("");
    theme.heading(*_count, 26);
    _cards = left->make_child<VBox>("Cards");
    _cards->separation = 6;
    if (lobby) {
        auto* crow = left->make_child<HBox>("ColourRow");
        crow->separation = 5;
        auto* cl = crow->make_child<Label>("Твой цвет:");
        cl->font_size = 16;
        cl->v_align = VAlign::center;
        _colours = crow->make_child<HBox>("Colours");
        _colours->separation = 5;
        _ready = _button(
            *left, "Я готов", "check",
            [this] {
                // The ready state is read from the network at the moment of the press, not
                // remembered from the build, so the request always asks for the opposite of the
                // current state.
                bool ready = false;
                for (const LobbyPlayer& p : _net.lobby_players())
                    if (p.id == _net.my_id()) ready = p.ready;
                _net.req("ready", !ready);
            },
            true);
        auto* head = left->make_child<HBox>("ChatHead");
        head->add_child(theme.icon_rect("chat", 18, UITheme::INK_SOFT));
        auto* hl = head->make_child<Label>(" Чат");
        hl->font_size = 16;
        hl->font_color = UITheme::INK_SOFT;
        auto* card = left->make_child<Card>(theme, "paper", false, 10, 6);
        auto* cbox = card->make_child<VBox>("Chat");
        cbox->separation = 4;
        _chat_pane = cbox->make_child<ScrollPane>("ChatPane");
        _chat_pane->horizontal = false;
        // The owner has no ready button, so his chat gets the spare height.
        _chat_pane->set_custom_minimum_size({0, _net.is_owner() ? 110.f : 80.f});
        _chat_log = _chat_pane->make_child<VBox>("ChatLog");
        _chat_log->separation = 2;
        auto* frow = cbox->make_child<HBox>("ChatRow");
        frow->separation = 6;
        _chat_field = frow->make_child<TextField>("");
        _chat_field->placeholder = "Сообщение…";
        _chat_field->set_max_length(200);
        _chat_field->focus_mode = FocusMode::all;
        _chat_field->set_custom_minimum_size({0, 36});
        _chat_field->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        _chat_field->text_submitted.connect(this, [this](const std::string&) { _send_chat(); });
        auto* send = _button(*frow, "", "send", [this] { _send_chat(); });
        send->set_custom_minimum_size({46, 36});
        send->tooltip_text = "Отправить";
        // Lines received before this screen existed are put in now; later ones arrive through
        // chat_msg, connected at the end of the build.
        for (const json& e : _net.chat_lines())
            _add_chat(engine::js::str(e, "who"), engine::js::str(e, "text"),
                      chat_colour(engine::js::get(e, "c")));

        auto* right = cols->make_child<VBox>("Right");
        right->separation = 4;
        right->set_custom_minimum_size({380, 0});
        std::string group;
        for (const LobbySetting& s : lobby_settings()) {
            if (group != s.group) {
                group = s.group;
                auto* g = right->make_child<Label>(group);
                theme.heading(*g, 24, UITheme::INK_SOFT);
                g->line_spacing = -6;
            }
            auto* row = right->make_child<HBox>("Stepper");
            row->separation = 4;
            auto* c = row->make_child<Label>(s.caption);
            c->font_size = 15;
            c->set_custom_minimum_size({170, 0});
            c->v_align = VAlign::center;
            StepperView v;
            // A copy, because the press handlers below outlive this loop.
            const std::string key = s.key;
            // The helper itself captures by reference and is called only within this pass of the
            // loop. The handler it connects captures key and dir by value.
            auto arrow = [&](const char* text, int dir) {
                auto* b = row->make_child<Button>(text);
                b->font_size = 20;
                b->set_custom_minimum_size({34, 28});
                theme.compact(*b);
                b->pressed.connect(this, [this, key, dir] {
                    // Values and the current choice are read anew at each press. The press only
                    // sends a request; the caption changes when _refresh next finds the new value
                    // in the configuration.
                    const json values = _net.cfg_values(key);
                    const json& cfg = _net.cfg();
                    const json cur = cfg.is_object() && cfg.contains(key) ? cfg[key] : json();
                    const json next = step_value(values, cur, dir);
                    _click();
                    if (next.is_null()) return;
                    _net.req("cfg", json{{key, next}});
                    if (const char* h = lobby_hint(key); h && _hint) _hint->set_text(h);
                });
                return b;
            };
            // The children are made in display order: left arrow, value, right arrow.
            v.prev = arrow("‹", -1);
            v.value = row->make_child<Label>("");
            if (auto f = theme.font("marker")) v.value->font = f;
            v.value->font_size = 24;
            v.value->h_align = HAlign::center;
            v.value->size_flags_h = size_flags::FILL | size_flags::EXPAND;
            v.next = arrow("›", 1);
            _steppers[key] = v;
        }
        auto* prow = right->make_child<HBox>("PassRow");
        prow->separation = 6;
        auto* pl = prow->make_child<Label>("Пароль");
        pl->font_size = 15;
        pl->set_custom_minimum_size({170, 0});
        pl->v_align = VAlign::center;
        auto* pf = prow->make_child<TextField>("");
        pf->placeholder = "без пароля";
        pf->set_max_length(16);
        pf->secret = true;
        pf->focus_mode = FocusMode::all;
        pf->set_custom_minimum_size({0, 32});
        pf->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        // The handlers hold the field weakly and do nothing if it is gone by then. Enter in the
        // field and the lock button share the same action.
        engine::WeakRef<TextField> wpf(pf);
        auto set_pass = [this, wpf] {
            if (auto* f = wpf.get()) _net.req("pass", f->text());
        };
        pf->text_submitted.connect(this, [set_pass](const std::string&) { set_pass(); });
        auto* lock = _button(*prow, "", "lock", set_pass);
        lock->set_custom_minimum_size({46, 32});
        lock->tooltip_text = "Поставить пароль";
        _pass_row = prow;
        auto* srow = right->make_child<HBox>("PassState");
        srow->add_child(theme.icon_rect("lock", 16, UITheme::INK_SOFT));
        _pass_state = srow->make_child<Label>("");
        _pass_state->font_size = 15;
        _pass_state_row = srow;
        _hint = right->make_child<Label>(
            "Настройки меняет владелец комнаты. После изменения все снова жмут «Готов».");
        _hint->font_size = 13;
        _hint->font_color = UITheme::INK_SOFT;
        _hint->autowrap = true;
        _hint->set_custom_minimum_size({380, 0});
        auto* spacer = left->make_child<Control>("Spacer");
        spacer->size_flags_v = size_flags::FILL | size_flags::EXPAND;
    }
    // In the lobby the status and buttons close the left column, under the spacer; in the players
    // list they go below everything.
    VBox* bottom = lobby ? left : box;
    _status = bottom->make_child<Label>("");
    theme.heading(*_status, 24, UITheme::WARN);
    _status->h_align = HAlign::center;
    auto* brow = bottom->make_child<HBox>("Buttons");
    brow->size_flags_h = size_flags::SHRINK_CENTER;
    if (lobby) {
        brow->separation = 8;
        brow->size_flags_h = size_flags::FILL;
        _start = _button(
            *brow, "Начать игру", "play", [this] { _net.req("start", nullptr); }, true);
        _cancel =
            _button(*brow, "Отменить отсчёт", "close", [this] { _net.req("cancel", nullptr); });
        auto* leave = _button(*brow, "Выйти", "exit", [this] {
            _net.leave(false);
            _menu.show_main();
        });
        for (Button* b : {_start, _cancel, leave}) {
            b->set_custom_minimum_size({0, 46});
            b->font_size = 18;
            b->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        }
        // The countdown: above the menu, a dim and a slammed number.
        if (UiSystem* ui = _menu.ui_system()) {
            auto layer = std::make_unique<UiLayer>(*ui, 20, "LobbyCountdown");
            // The plain pointers are taken before ownership of the layer and the number moves into
            // the tree. Without a UI system neither is set, which is why _show_cd tests them.
            _cd_layer = layer.get();
            auto* dim = _cd_layer->make_child<engine::ui::Panel>("Dim");
            dim->set_anchor_preset(LayoutPreset::full_rect);
            dim->style = UITheme::sb_flat({0, 0, 0, 0.45f}, 0, 0, 0);
            dim->mouse_filter = MouseFilter::ignore;
            _cd_dim = dim;
            auto stamp = theme.stamp("", lighten(UITheme::RED, 0.15f), 260, -6);
            stamp->h_align = HAlign::center;
            stamp->v_align = VAlign::center;
            stamp->set_anchor_preset(LayoutPreset::center);
            stamp->set_custom_minimum_size({400, 300});
            // A box of 400 by 300 round the centre; the pivot in _show_cd is half of it and must
            // follow if this size changes.
            stamp->set_offsets(-200, -150, 200, 150);
            stamp->mouse_filter = MouseFilter::ignore;
            _cd_number = stamp.get();
            _cd_layer->add_child(std::move(stamp));
            _cd_layer->visible = false;
            add_child(std::move(layer));
        }
    } else {
        brow->separation = 12;
        auto* back = _button(*brow, "Назад", "back", [this] {
            if (_back) _back();
        });
        back->set_custom_minimum_size({220, 50});
    }
    // Filled before the first _refresh, so players who were ready already don't have their stamps
    // slammed in as the screen opens.
    for (const LobbyPlayer& p : _net.lobby_players()) _prev_ready[p.id] = p.ready;
    _net.lobby_changed.connect(this, [this] { _refresh(); });
    _net.players_changed.connect(this, [this] { _refresh(); });
    if (lobby)
        _net.chat_msg.connect(this, [this](const std::string& w, const std::string& t,
                                           glm::vec4 c) { _add_chat(w, t, c); });
    _refresh();
}

// Rebuilds the model and brings the widgets in line with it. Cards and colour buttons are made
// anew each time, while the other widgets are kept and only updated. Before the build, or while
// the screen is out of the tree, it does nothing.
void LobbyUI::_refresh() {
    if (!is_inside_tree() || !_title) return;
    UITheme& theme = _menu.theme();
    I18n& i18n = _menu.i18n();
    _model = LobbyModel::build(
        _net, _mode, [&i18n](const std::string& k) { return i18n.ts(k); }, _addresses);
    const LobbyModel& m = _model;
    _title->set_text(m.title);
    _count->set_text(m.count);
    while (_cards->child_count() > 0) _graveyard.push_back(_cards->detach_child(_cards->child(0)));
    // The old entries point to cards just detached; the loop below collects the new ones.
    _faint_actions.clear();
    for (const LobbyModel::PlayerCard& c : m.cards) {
        auto* card = _cards->make_child<Card>(theme, "paper", false, 8, 4);
        card->mouse_filter = MouseFilter::pass;
        auto* row = card->make_child<HBox>("Tag");
        row->separation = 8;
        row->set_custom_minimum_size({0, 48});
        row->mouse_filter = MouseFilter::pass;
        auto* strip = row->make_child<engine::ui::Panel>("Strip");
        strip->style = UITheme::sb_flat(c.colour, 0, 0, 0);
        strip->set_custom_minimum_size({8, 0});
        strip->mouse_filter = MouseFilter::pass;
        auto* face = row->make_child<engine::ui::Panel>("Face");
        face->style = UITheme::sb_flat(lighten(c.colour, 0.35f), 22, 0, 0);
        face->set_custom_minimum_size({44, 44});
        face->size_flags_v = size_flags::SHRINK_CENTER;
        face->mouse_filter = MouseFilter::pass;
        if (engine::render::RenderWorld* world = _menu.render_world()) {
            auto* pic = face->make_child<TextureRect>("Portrait");
            pic->texture = theme.portrait(_menu, *world);
            pic->set_anchor_preset(LayoutPreset::full_rect);
            pic->stretch = TextureRect::Stretch::keep_aspect_centered;
            pic->expand = true;  // drawn at the panel's size, not the picture's
        }
        if (c.crown) row->add_child(theme.icon_rect("crown", 20, UITheme::WARN));
        auto* nick = row->make_child<Label>(c.nick);
        theme.heading(*nick, 26);
        nick->ellipsis = true;
        nick->v_align = VAlign::center;
        nick->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        // A tiny minimum width with the ellipsis lets a long nick be cut short instead of widening
        // the card.
        nick->set_custom_minimum_size({1, 0});
        auto* ping = row->make_child<Label>(c.ping);
        ping->font_size = 13;
        ping->font_color = c.ping_colour;
        ping->v_align = VAlign::center;
        if (!c.stamp.empty()) {
            const bool ready = c.stamp == "ГОТОВ";
            auto st = card_stamp(theme, c.stamp, ready ? UITheme::GREEN : UITheme::WARN);
            Control* shown = st.get();
            row->add_child(std::move(st));
            // The stamp is animated only when a player known as not ready has become ready. A
            // player seen for the first time, or ready before, gets it without animation. The new
            // state must be stored after this test, or the change would go unseen.
            auto prev = _prev_ready.find(c.id);
            if (ready && prev != _prev_ready.end() && !prev->second) theme.stamp_in(*shown);
        }
        _prev_ready[c.id] = c.ready;
        if (!c.actions.empty()) {
            auto* acts = row->make_child<HBox>("Actions");
            acts->separation = 4;
            for (const std::string& a : c.actions) {
                const char* icon = a == "kick" ? "boot" : a == "ban" ? "ban" : "crown";
                // Copied for the handler, since the model's cards are replaced by the next
                // _refresh. The action's name itself serves as the request name.
                const int id = c.id;
                auto* b = _button(*acts, "", icon, [this, a, id] { _net.req(a, id); });
                theme.compact(*b, 4, 2);
                b->set_custom_minimum_size({34, 32});
                b->tooltip_text = owner_action_tip(a);
            }
            // Faint until the pointer is over the card (see frame_update); on a touch screen,
            // with no pointer to rest there, always drawn fully.
            if (!_menu.mobile_mode()) {
                acts->modulate.a = ACTIONS_FAINT;
                _faint_actions.push_back(
                    {engine::WeakRef<Control>(card), engine::WeakRef<Control>(acts)});
            }
        }
    }
    // The widgets below exist only in the lobby, so the players list must stop here.
    if (_mode == "players") {
        _status->set_text(m.status);
        return;
    }
    // The old buttons are detached but kept alive: this may be running inside the press of one of
    // them, and destroying it now would pull the handler away from under itself.
    while (_colours->child_count() > 0)
        _graveyard.push_back(_colours->detach_child(_colours->child(0)));
    for (size_t i = 0; i < m.colours.size(); ++i) {
        const auto& c = m.colours[i];
        auto* b = _colours->make_child<Button>("");
        b->set_custom_minimum_size({30, 30});
        // A colour someone else has is faint, crossed and disabled; the player's own has a thick
        // ink border of 3 instead of 1.
        glm::vec4 fill = c.colour;
        if (c.taken) fill.a = 0.25f;
        auto st =
            UITheme::sb_flat(fill, 15, 0, 0, c.mine ? 3.f : 1.f,
                             c.mine ? UITheme::INK : glm::vec4(glm::vec3(UITheme::INK), 0.35f));
        UITheme::set_button_styles(*b, {{"normal", st},
                                        {"hover", st},
                                        {"pressed", st},
                                        {"disabled", st},
                                        {"hover_pressed", st},
                                        {"focus", UITheme::sb_flat({0, 0, 0, 0}, 15, 0, 0)}});
        if (c.taken) {
            b->set_icon_name("close", 18);
            b->set_disabled(true);
        }
        // The position in the palette is what the request carries, so the buttons must stay in the
        // order of MenuNet's colours.
        const int index = int(i);
        b->pressed.connect(this, [this, index] {
            _click();
            _net.req("color", index);
        });
    }
    _ready->set_visible(m.ready_shown);
    _ready->set_text(m.ready_caption);
    for (const auto& g : m.groups)
        for (const auto& s : g.steppers) {
            auto it = _steppers.find(s.key);
            if (it == _steppers.end()) continue;
            it->second.value->set_text(s.value);
            it->second.value->font_color = s.arrows ? UITheme::INK : UITheme::INK_SOFT;
            it->second.prev->set_visible(s.arrows);
            it->second.next->set_visible(s.arrows);
        }
    _pass_row->set_visible(m.pass_row);
    _pass_state_row->set_visible(m.pass_state_row);
    _pass_state->set_text(m.pass_state);
    _start->set_visible(m.start_shown);
    // For the owner with players still unready the button stays in sight but disabled, and the
    // status line names those he waits for.
    _start->set_disabled(!m.start_enabled);
    _cancel->set_visible(m.cancel_shown);
    _status->set_text(m.status);
    _show_cd(m.countdown);
}

// Called on each lobby refresh with the current number, or -1 for none, and acts only when it
// differs from the last one. The number is remembered even when there is no sound or layer, so the
// cues keep in step.
void LobbyUI::_show_cd(int number) {
    const CountdownCue cue = countdown_cue(_last_cd, number);
    if (!cue.changed) return;
    _last_cd = number;
    SoundSink* sound = _menu.sound();
    // Hidden again as soon as the number reaches 0 or the countdown is cancelled.
    if (_cd_layer) _cd_layer->visible = cue.shown;
    for (const std::string& s : cue.sounds) {
        if (!sound) break;
        if (s == "horn")
            sound->play(HORN, json{{"vol", 1.0}, {"bus", "ui"}});
        else
            sound->play("stamp");
    }
    if (!cue.shown || !_cd_number) return;
    _cd_number->set_text(std::to_string(number));
    // The middle of the 400 by 300 box, so the number shrinks in place. Scale and alpha are set
    // back to their starting values for each number, because the tweens for the previous one have
    // left them at 1.
    _cd_number->pivot = glm::vec2(200, 150);
    _cd_number->scale = glm::vec2(1.6f);
    _cd_number->modulate.a = 0.0f;
    tween_scale(*_cd_number, glm::vec2(1), 0.35, engine::Ease::out_back);
    tween_alpha(*_cd_number, 1, 0.2, engine::Ease::out_back);
}

// Adds one line to the log. An empty name marks a message without a speaker, set in soft italics;
// otherwise the name is drawn in the player's colour, darkened to read on paper. Name and text are
// escaped, so what a player types can't act as markup.
void LobbyUI::_add_chat(const std::string& who, const std::string& text, glm::vec4 colour) {
    if (!_chat_log) return;
    std::string markup;
    if (who.empty())
        markup =
            "[i][color=" + hex_of(UITheme::INK_SOFT) + "]" + escape_markup(text) + "[/color][/i]";
    else
        markup = "[b][color=" + hex_of(darken(colour, 0.45f)) + "]" + escape_markup(who) +
                 ":[/color][/b] [color=" + hex_of(UITheme::INK) + "]" + escape_markup(text) +
                 "[/color]";
    auto* line = _chat_log->make_child<RichText>(markup);
    line->font_size = 14;
    line->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    // The same line without markup, kept for dump. It is trimmed together with the widgets, so
    // both lists hold the same last 40 lines.
    _chat_plain.push_back(who.empty() ? text : who + ": " + text);
    while (_chat_log->child_count() > 40) {
        _graveyard.push_back(_chat_log->detach_child(_chat_log->child(0)));
        _chat_plain.erase(_chat_plain.begin());
    }
    // Leaves the scrolling to the next frame_update instead of doing it here, and several lines
    // added in one frame lead to a single scroll.
    _chat_scroll_frames = 1;
}

// Serves both Enter and the send button. The line isn't added to the log here; it shows up when
// chat_msg reports it.
void LobbyUI::_send_chat() {
    if (!_chat_field) return;
    _net.send_chat(_chat_field->text());
    _chat_field->set_text("");
}

void LobbyUI::frame_update(double /*dt*/) {
    // Rows of earlier redraws go here, never inside the handler that replaced them.
    _graveyard.clear();
    // The owner's actions are drawn fully while the pointer is inside their card's rectangle,
    // over the card's own margins or anything it holds.
    if (UiSystem* ui = _menu.ui_system())
        for (auto& [card, acts] : _faint_actions) {
            // Both references are weak, since a card can be gone while its entry is still in the
            // list.
            Control* c = card.get();
            Control* a = acts.get();
            if (!c || !a) continue;
            const bool over =
                c->is_visible_in_tree() && c->global_rect().has_point(ui->pointer_position());
            a->modulate.a = over ? 1.0f : ACTIONS_FAINT;
        }
    // Counts the request down and scrolls once when it reaches zero. The target is far past the
    // present end of the log, so the newest line is the one aimed at.
    if (_chat_scroll_frames > 0 && --_chat_scroll_frames == 0 && _chat_pane)
        _chat_pane->set_scroll({0, _chat_pane->max_scroll().y + 1e6f});
}

// Describes the screen as of the last _refresh, without asking the network again. The chat and the
// countdown layer's visibility are read from the live state.
json LobbyUI::dump() const {
    json j = _model.to_json();
    j["chat"] = _chat_plain;
    j["hint"] = _hint ? _hint->text() : std::string();
    j["countdown_shown"] = _cd_layer && _cd_layer->visible;
    return j;
}

}  // namespace game
