// The multiplayer profile "mp.json": the nick, the last address, the player token, the room
// settings, the last game and the rooms board's filters.
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"

namespace game {

using engine::json;
namespace js = engine::js;

namespace {

// Accepts exactly what new_token writes: 24 digits, lower case. The same token in capitals is
// refused and replaced on load.
bool is_token(const std::string& t) {
    if (t.size() != 24) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string new_token(engine::Rng& fallback) {
    std::array<uint8_t, 12> bytes{};
    if (!engine::crypto_random_bytes(bytes)) {
        log_warn("mp", "no system random source: the player token is drawn from the seed");
        for (auto& b : bytes) b = uint8_t(fallback.next_u64());
    }
    std::string out;
    // Two hex digits and the closing zero; twelve bytes give the 24 characters.
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

}  // namespace

// Leaves every setting with a usable value: a missing file, an empty path or a broken record ends
// in the defaults instead of an error.
void Session::load_profile() {
    json j = json::object();
    if (!_env.profile_path.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(_env.profile_path, ec)) {
            auto read = engine::load_json_file(_env.profile_path);
            if (read && read->is_object())
                j = *read;
            else
                log_warn("mp", "%s is not a JSON record: the profile starts over",
                         _env.profile_path.filename().c_str());
        }
    }
    // Each key of the wrong type takes its default, named once.
    auto typed = [&](const char* key, bool ok) {
        // A key that is absent takes its default silently; the warning is for one that is there
        // but does not fit. The result also guards the get calls below, which throw on a value of
        // another type.
        if (js::has(j, key) && !ok)
            log_warn("mp", "mp.json: '%s' has the wrong type, default taken", key);
        return js::has(j, key) && ok;
    };
    const json& n = js::get(j, "nick");
    nick =
        typed("nick", n.is_string()) ? mp::cut_chars(mp::trim(n.get<std::string>()), NICK_MAX) : "";
    // Also reached by a nick that was nothing but spaces, since trimming comes first.
    if (nick.empty()) nick = "Бомж" + std::to_string(_rng.range_int(100, 999));
    const json& ip = js::get(j, "ip");
    last_ip = typed("ip", ip.is_string() && !ip.get<std::string>().empty()) ? ip.get<std::string>()
                                                                            : _public_host();
    const json& p = js::get(j, "port");
    // The range is tested on the number before the cast; 0 or 70000 falls back to PORT.
    port = typed("port", p.is_number() && p.get<double>() >= 1 && p.get<double>() <= 65535)
               ? int(p.get<double>())
               : PORT;
    const json& tok = js::get(j, "token");
    _token = typed("token", tok.is_string() && is_token(tok.get<std::string>()))
                 ? tok.get<std::string>()
                 : new_token(_rng);
    _cfg = norm_cfg(js::obj(j, "cfg"));
    const json& s = js::get(j, "session");
    last_session = typed("session", s.is_object()) ? s : json::object();
    const json& hf = js::get(j, "hideFull");
    hide_full = typed("hideFull", hf.is_boolean()) && hf.get<bool>();
    const json& hs = js::get(j, "hideStarted");
    hide_started = typed("hideStarted", hs.is_boolean()) && hs.get<bool>();
}

std::string Session::_profile_text() const {
    // The password is blanked in a copy, so last_session keeps it for as long as the program runs.
    json session = last_session.is_object() ? last_session : json::object();
    if (session.contains("pass")) session["pass"] = "";  // the password lives in memory only
    nlohmann::ordered_json j;                            // the keys in the profile's own order
    j["nick"] = nick;
    j["ip"] = last_ip;
    j["port"] = port;
    j["token"] = _token;
    j["cfg"] = _cfg;
    j["session"] = session;
    j["hideFull"] = hide_full;
    j["hideStarted"] = hide_started;
    // Text that is not valid UTF-8 gets replacement characters here; the default handler would
    // throw and nothing would be saved.
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

void Session::save_cfg() const {
    // An empty path means a session without a profile, so nothing is written.
    if (_env.profile_path.empty()) return;
    std::error_code ec;
    // A failure here is not reported by itself; the write that follows then fails and logs it.
    std::filesystem::create_directories(_env.profile_path.parent_path(), ec);
    if (!engine::write_text_file_atomic(_env.profile_path, _profile_text()))
        log_warn("mp", "could not write %s", _env.profile_path.filename().c_str());
}

// Trims before cutting, so leading spaces do not use up the length, and saves the profile at once.
void Session::set_nick(const std::string& text) {
    nick = mp::cut_chars(mp::trim(text), NICK_MAX);
    if (nick.empty()) nick = "Бомж";
    save_cfg();
}

}  // namespace game
