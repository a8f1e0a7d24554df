#include "game/mp/session_app.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "game/core/settings.h"
#include "game/mp/session.h"

namespace game {

using engine::json;
namespace js = engine::js;

namespace {

// {"cmd": "net", "host": port | "join": "ip:port", "pass" | "nick" | "req", "arg" | "chat" |
// "emote": id | "leave" | "reconnect" | "rooms" | "create": title | "join_room": name}
bool net_command(Session& s, const json& r) {
    if (js::has(r, "host")) {
        long long p = js::integer(r, "host", Session::PORT);
        s.host_game(p >= 0 && p <= 65535 ? int(p) : Session::PORT);
    } else if (js::has(r, "join")) {
        const std::string at = js::str(r, "join");
        const size_t colon = at.rfind(':');
        const std::string ip = at.substr(0, colon);
        const int port =
            colon == std::string::npos ? Session::PORT : Session::parse_port(at.substr(colon + 1));
        if (ip.empty() || ip.size() > 64) {
            log_warn("mp", "net: \"join\" wants \"ip:port\"");
            return true;
        }
        s.join_pass = js::str(r, "pass");
        s.join_game(ip, port);
    } else if (js::has(r, "nick")) {
        s.set_nick(js::str(r, "nick"));
    } else if (js::has(r, "req")) {
        s.req(js::str(r, "req"), js::get(r, "arg"));
    } else if (js::has(r, "chat")) {
        s.send_chat(js::str(r, "chat"));
    } else if (js::has(r, "emote")) {
        s.emote(js::str(r, "emote"));
    } else if (js::has(r, "leave")) {
        s.leave_session();
    } else if (js::has(r, "reconnect")) {
        s.reconnect();
    } else if (js::has(r, "rooms")) {
        s.fetch_rooms();
    } else if (js::has(r, "create")) {
        s.create_room(js::str(r, "create"));
    } else if (js::has(r, "join_room")) {
        const std::string name = js::str(r, "join_room");
        if (s.active()) return true;  // already in a room: a script's retry
        for (const json& room : s.rooms())
            if (js::str(room, "name") == name) {
                s.join_room(room);
                return true;
            }
        log_warn("mp", "net: no listed room '%.40s'", name.c_str());
    } else {
        log_warn("mp",
                 "net: nothing to do (host, join, nick, req, chat, emote, leave, reconnect, "
                 "rooms, create, join_room)");
    }
    return true;
}

}  // namespace

std::unique_ptr<Net> make_session(engine::App& app, Game& game, Settings& settings) {
    engine::Args& args = app.args();
    std::string server = settings.text("publicServer", "127.0.0.1");
    if (auto v = args.value("public-server"); v && !v->empty() && v->size() < 128) server = *v;
    SessionEnv env{game, app.files().user_path("mp.json"), nullptr, server};
    // Its own source from the run's seed: the game's seeded draws stay as they were.
    env.seed = app.rng().seed() ^ 0x6d70u;
    auto session = std::make_unique<Session>(std::move(env));
    Session* s = session.get();

    if (auto v = args.value("net-drop")) {
        char* end = nullptr;
        double p = std::strtod(v->c_str(), &end);
        if (*end || !std::isfinite(p) || p < 0.0 || p > 1.0) {
            log_warn("mp", "--net-drop='%.16s' is not a chance from 0 to 1: no drops", v->c_str());
        } else {
            s->set_net_drop(p, app.rng().seed() ^ 0x6e6574);
        }
    }
    const bool realtime = args.has("realtime");
    app.fixed_step_done.connect(s, [s, &app, realtime](double dt) {
        s->step(dt);
        // With a real connection open the peers' clocks must agree with the wall's; so must
        // the clock of a board waiting on the room server, or a script's second would pass
        // before an answer that takes a wall's second.
        app.set_paced(realtime || s->dedicated() || s->active() || s->asking_directory());
    });
    app.register_command("net", [s](const json& r) { return net_command(*s, r); });
    engine::StateDump& dump = app.dump();
    dump.add_section(
        "net", [s] { return s->dump(); }, s);
    dump.add_section(
        "traffic", [s] { return s->traffic_json(); }, s);
    dump.add_section(
        "bad", [s] { return s->bad_json(); }, s);

    if (args.has("dedicated")) {
        int port = Session::PORT;
        if (auto v = args.value("port")) port = Session::parse_port(*v);
        int code = s->start_dedicated(port, Session::uri_decode(args.value("room-id").value_or("")),
                                      Session::uri_decode(args.value("room-name").value_or("")),
                                      args.value("room-manager").value_or(""));
        if (code != 0) app.quit(code);
    }
    return session;
}

}  // namespace game
