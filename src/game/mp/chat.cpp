// The room's chat lines and system messages.
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;

void Session::_add_chat_calls() {
    _calls->add("rpc_chat", {}, [this](int s, const json& a) {
        mp::ArgCheck c;
        // Longer than any honest line (200 characters of up to 4 bytes): refused whole.
        std::string text = c.text(c.at(a, 0), CHAT_MAX * 4 + 64);
        // False marks malformed arguments; a line that is empty after trimming is well formed, so
        // it is dropped below and still answers true.
        if (!c.ok) return false;
        text = mp::cut_chars(mp::trim(text), CHAT_MAX);  // cut on receipt too
        if (!text.empty()) _chat_line(s, text);
        return true;
    });
    _calls->add("rpc_sys", {Mode::From::host, Mode::Delivery::reliable, Mode::To::all},
                [this](int, const json& a) {
                    mp::ArgCheck c;
                    std::string text = c.text(c.at(a, 0), 1024);
                    if (!c.ok) return false;
                    // The host has already shown the text in system_message, so only clients show
                    // it here.
                    if (!_is_host) _show_system(text);
                    return true;
                });
}

// Trims and cuts before the empty check, so a line of spaces sends nothing.
void Session::send_chat(const std::string& text) {
    std::string line = mp::cut_chars(mp::trim(text), CHAT_MAX);
    if (line.empty() || !_active) return;
    _send("rpc_chat", json::array({line}));
    _chat_line(_my_id, line);
}

// Shared by own and received lines. A sender missing from the player table is still logged and
// shown, as ? in white; otherwise the colour number wraps at 8, so colour 9 takes entry 1.
void Session::_chat_line(int sender, const std::string& text) {
    auto it = _players.find(sender);
    const std::string who = it == _players.end() ? "?" : it->second.nick;
    glm::vec4 colour(1.0f);
    if (it != _players.end()) colour = mp::hex(mp::COLORS[size_t(it->second.col) % 8]);
    _chat.push_back(
        {{"who", who}, {"text", text}, {"c", {colour.r, colour.g, colour.b, colour.a}}});
    while (_chat.size() > CHAT_LOG) _chat.pop_front();
    chat_msg.emit(who, text, colour);
    _chat_bubble(sender, text);
    if (_scene) _scene->play_ui("uiClick");
}

// An empty who is what tells a system message from a player's line, both in the log and in the
// signal.
void Session::_show_system(const std::string& text) {
    const glm::vec4 c = mp::SYSTEM_COLOUR;
    _chat.push_back({{"who", ""}, {"text", text}, {"c", {c.r, c.g, c.b, c.a}}});
    while (_chat.size() > CHAT_LOG) _chat.pop_front();
    chat_msg.emit("", text, c);
}

// On a client this stays local; the host also sends the text to the room.
void Session::system_message(const std::string& text) {
    _show_system(text);
    if (_is_host && _active) _send("rpc_sys", json::array({text}));
}

}  // namespace game
