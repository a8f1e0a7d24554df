#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/net/calls.h"
#include "engine/net/http_requester.h"
#include "engine/net/transport.h"
#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "game/net/net.h"
#include "game/net/session_scene.h"
#include "game/player/player_state.h"
#include "game/ui/menu.h"

namespace game {

class Door;
class Prop;

// A concern's share of the join snapshot. On the host `gather` adds the concern's entries to
// the snapshot's extras record (under keys of its own) and, once the snapshot is sent,
// `follow` sends the concern's own messages to the joiner; on the joiner `apply` takes the
// extras back while `replaying` and `from_net` are raised. Any of them may be empty. Parts
// follow the snapshot by their stage, then in the order they were added; the paint log
// (stage 0), the clock (1) and the shared bag (2) come before the returning player's restore.
struct SnapshotPart {
    int stage = 1;
    std::function<void(engine::json& extras)> gather;
    std::function<void(int peer)> follow;
    std::function<void(const engine::json& extras)> apply;
};
class RemotePlayer;

// One player of the room as the host keeps it and sends it whole.
struct PlayerEntry {
    std::string nick;
    int idx = 0;  // spawn slot
    int col = 0;  // colour index 0..7
    bool ready = false;
    int ping = 0;  // ms
    int ord = 0;   // admission order
    engine::json to_json() const;
    // False for a record that is not one (a wrong type or a value out of range).
    static bool from_json(const engine::json& j, PlayerEntry& out);
};

// What the session is given: the hub, where the profile lives, how a transport is made
// (UDP for the game, a loopback hub in tests) and the time-outs of the two HTTP requesters.
struct SessionEnv {
    Game& game;
    std::filesystem::path profile_path;  // "mp.json" in the user folder; empty: never written
    std::function<std::unique_ptr<engine::net::Transport>()> make_transport;
    std::string public_server = "127.0.0.1";  // the directory's host, [":port"]
    double dir_timeout_s = 8.0;
    double heartbeat_timeout_s = 3.0;
    uint64_t seed = 1;  // nick numbers, random colours
};

// The network session behind the gateway `Net`: hosting and joining, the handshake and
// reconnection, the lobby and room settings, the chat and system lines, the room directory,
// the dedicated server, and the routing of actions while a network game runs. Offline it
// answers as `Net` does. Every message from a peer is checked before use: a bad one is
// dropped and logged once per sender and name. The room password and the player token are
// never logged or dumped.
class Session : public Net, public MenuNet, public engine::Object {
public:
    static constexpr int PORT = 24565;
    static constexpr int DIR_PORT = 24564;
    static constexpr int MAX_PLAYERS = 4;
    static constexpr const char* VERSION = "valmora-korvin-mp-3-rooms-prologue-3.9";
    static constexpr double GHOST_TTL = 600.0;
    static constexpr double COUNTDOWN = 5.0;
    static constexpr double JOIN_WAIT = 10.0;
    static constexpr size_t CHAT_MAX = 200;
    static constexpr size_t CHAT_LOG = 40;
    static constexpr size_t NICK_MAX = 16;

    Session(SessionEnv env);
    ~Session() override;

    // The scene that plays the session's game; null: none (must outlive it or be detached).
    void attach_scene(SessionScene* scene) override { _scene = scene; }
    MenuNet* menu_net() override { return this; }

    // The network step: after the main scene's fixed step, paused or not.
    void step(double dt);

    // Connection.
    int host_game(int port = PORT, bool as_dedicated = false) override;
    int join_game(const std::string& ip, int port = PORT) override;
    void leave(bool reload = true) override;
    void set_nick(const std::string& text) override;
    void save_cfg() const override;
    bool can_reconnect() const override;
    void reconnect() override;
    static std::string kick_text(const std::string& code);
    // The dedicated server's start from the command line (values already URI-decoded);
    // returns the exit code to quit with, or 0 to go on.
    int start_dedicated(int port, const std::string& room_id, const std::string& room_name,
                        const std::string& room_manager);

    // Lobby.
    void req(const std::string& action, const engine::json& arg = nullptr) override;
    bool is_owner() const override;
    int max_players() const override;
    std::string nick_of(int peer) const;
    int owner_id() const override { return _owner; }
    double countdown() const override { return _countdown; }
    const engine::json& cfg() const override { return _cfg; }
    const std::map<int, PlayerEntry>& players() const { return _players; }
    bool started() const override { return _started; }
    bool in_game() const override { return _in_game; }
    void again() override;
    static engine::json norm_cfg(const engine::json& record);
    static int opt_index(const std::string& key, const engine::json& value);
    static std::string cfg_desc(const engine::json& cfg);

    // Chat.
    void send_chat(const std::string& text) override;
    void system_message(const std::string& text);
    const std::deque<engine::json>& chat_log() const { return _chat; }

    // Directory.
    void fetch_rooms() override;
    void create_room(const std::string& title) override;
    void join_room(const engine::json& room) override;
    const engine::json& rooms() const override { return _rooms; }
    const std::string& room_error() const override { return _room_error; }
    // The heartbeat's JSON object, its keys in their order.
    std::string heartbeat_text() const;
    // A "--port=" value: an integer from 0 to 65535, else PORT with a warning.
    static int parse_port(const std::string& text);
    static std::string uri_decode(const std::string& text);

    // Notifications: `players_changed`, `lobby_changed`, `rooms_changed`, `status_changed` and
    // `chat_msg` of `MenuNet`.

    // The gateway.
    bool active() const override { return _active; }
    bool is_host() const override { return _is_host; }
    bool dedicated() const override { return _dedicated; }
    // A request to the room server is out: its answer comes by the wall's clock.
    bool asking_directory() const { return _dir_http.busy(); }
    int my_id() const override { return _my_id; }
    bool mp() const override { return _active && _in_game; }
    bool client() const override { return _active && !_is_host; }
    std::optional<bool> act(Interactable* target, const std::string& method,
                            const std::vector<Var>& args = {}) override;
    bool owns(const PropLike* prop) const override;
    void send_owner(PropLike* prop, const std::string& op,
                    const std::vector<Var>& args = {}) override;
    void bcast_unhang(engine::Object* fixture, PropLike* prop) override;
    void register_prop(PropLike& prop) override;
    void unregister_prop(PropLike& prop) override;
    void reset_world() override;
    double diff_k(const std::string& kind) const override;
    double day_secs() const override;
    void restart_all() override;
    void push_stats() override;

    // Players in the game (players.cpp): the others' avatars, blows, emotes, the backpacks.
    void anim(const std::string& name) override;
    void hit_player(int peer, double damage, const glm::vec3& dir,
                    const std::string& kind) override;
    void emote(const std::string& id) override;
    long long team_stat(const std::string& key) const override;
    // {"nick", "col", "st", "owner"} of every player, by increasing peer number.
    engine::json players_report() const;
    RemotePlayer* avatar(int peer) const;  // null for none (never one for this peer)
    glm::vec4 color_of(int peer) const;    // white for a peer without entry
    // The nearest avatar an emote for two can be shared with (0: none).
    int find_partner() const;
    // The host's shared bag to one peer (after its join snapshot); nothing without one.
    void send_bag_to(int peer);
    // The household, the day, the customer, the town and the prologue (household.cpp,
    // town.cpp, prologue.cpp).
    void bcast_water(const std::string& key, double amount, const glm::vec3& pos) override;
    void paint(const glm::vec3& point, const glm::vec3& normal, const std::string& color,
               double amount) override;
    void fire_ignite(const glm::vec3& point, double strength) override;
    void fire_ext(const glm::vec3& origin, const glm::vec3& dir, double range, double cos_angle,
                  double power, double dt) override;
    void say(const std::string& text, const std::string& who = {}, double dur = 0.0) override;
    void sfx(const std::string& name,
             const engine::json& options = engine::json::object()) override;
    void open_door(engine::Object* door) override;
    engine::json end_all(const engine::json& report) override;
    void cust_event(const std::string& kind, const engine::json& args) override;
    void town_event(const engine::json& ev) override;
    void town_input(const engine::json& m) override;
    void town_players(engine::Object* core) override;
    void prologue_arrive_all() override;
    void prologue_cargo_doors(bool open) override;
    void request_prologue_drive() override;
    // For the join snapshot: the paint log in lists of at most `max` strokes, in order; the
    // day clock to all; the elevator's next step sent whatever its signature.
    std::vector<engine::json> paint_log_lists(size_t max = PAINT_LIST) const;
    void send_paint_log(int peer);  // host: the lists to that peer, in order
    int paint_lists_received() const { return _paint_lists_in; }
    size_t paint_log_size() const { return _paint_log.size(); }
    void send_clock();
    void forget_elevator_sig() { _elev_sig.clear(); }
    // After a join snapshot: the next network steps send the fire grid (its soot too), the
    // elevator, the customer, every field of the town's rows and the drive's state whole,
    // whatever was sent before.
    void resend_streams();
    // Where each remote player's avatar stands, as its last state said (host): the town
    // takes them as "p<peer>". An avatar that went is forgotten with `forget_avatar_pose`.
    void note_avatar_pose(int peer, const glm::vec3& pos, double yaw, bool alive);
    void forget_avatar_pose(int peer) { _avatar_poses.erase(peer); }

    // The menu.
    std::string take_last_error() override;
    std::string last_room_name() const override;
    void leave_session() override;
    void show_mp() override;
    std::vector<glm::vec4> colors() const override;

    // The screens' and overlays' side (menu_side.cpp); the calls above of the same names
    // answer them too.
    int dir_ping_ms() const override { return dir_ping; }
    bool hide_filter(bool started) const override { return started ? hide_started : hide_full; }
    void set_hide_filter(bool started, bool on) override;
    std::string nick_text() const override { return nick; }
    std::string last_address() const override { return last_ip; }
    int last_port() const override { return port; }
    void set_join_password(const std::string& text) override { join_pass = text; }
    std::string public_server_text() const override { return _public_host(); }
    engine::json cfg_values(const std::string& key) const override;
    bool room_locked() const override { return _room_locked; }
    bool listen_host() const override { return _listen_host; }
    int session_port() const override;
    std::string room_title() const override { return current_room_name; }
    std::vector<LobbyPlayer> lobby_players() const override;
    std::vector<engine::json> chat_lines() const override;
    // Makes the chat overlay and the emote wheel under the main scene, once per load.
    void make_overlays();

    // Read by the screens and tests.
    std::string nick, last_ip = "127.0.0.1", last_error, kick_code, join_pass, current_room_name;
    int port = PORT;
    engine::json last_session = engine::json::object();
    bool hide_full = false, hide_started = false;
    std::string room_id = "default", room_name = "Общая комната", room_manager;
    int dir_ping = -1;

    // The state dump's "net", "traffic" and "bad" sections (no password, no token).
    engine::json dump() const;
    engine::json traffic_json() const { return _calls->traffic_json(); }
    engine::json bad_json() const { return _calls->bad_json(); }
    // Tests: the transport, the profile's token, the drop hook.
    engine::net::Transport& transport() { return *_transport; }
    const std::string& token() const { return _token; }
    void set_net_drop(double p, uint64_t seed) { _transport->set_drop(p, seed); }

    // Props over the network: claims, breaks and the carpet (props.cpp).
    static constexpr double CLAIM_GAP = 1.0;  // s before the same prop is claimed again
    static constexpr double REST_FIX = 0.3;   // s at rest before the resting place is sent
    static constexpr double HAND_BACK = 1.5;  // s at rest before a client hands a prop back
    static constexpr double STATE_GAP = 0.2;  // s between two state steps
    void request_claim(PropLike* prop, const engine::json& opts) override;
    void bcast_break(PropLike* prop, const glm::vec3& dir, const std::string& kind) override;
    void bcast_carpet(const std::string& nid, const glm::vec3& pos, double yaw,
                      bool charred) override;
    void bcast_carpet_roll() override;
    // The join snapshot (snapshot.cpp).
    static constexpr size_t PAINT_LIST = 1500;  // strokes per paint list to a joiner
    void add_snapshot_part(SnapshotPart part) { _snapshot_parts.push_back(std::move(part)); }
    // The host's paint log in order, each stroke a record as `rpc_paint` carries it.
    std::vector<engine::json>& paint_log() { return _paint_log; }
    // What the last join snapshot did here: {"entries" applied, "paint_lists" received}.
    engine::json snapshot_dump() const;
    void load_profile();

private:
    struct Timer {
        double due;
        std::function<void()> fn;
    };

    // session.cpp
    void _register_calls();
    engine::json _room_dump() const;
    void _after(double sec, std::function<void()> fn);
    void _poll_transport();
    bool _send(const std::string& name, const engine::json& args, int to = 0);
    // router.cpp
    void _add_router_calls();
    std::optional<bool> _replay_fixture(Fixture& f, const std::string& method,
                                        const std::vector<Var>& args);
    void _mark_door(Fixture& f);
    engine::json _encode_args(const std::vector<Var>& args) const;
    std::vector<Var> _decode_args(const engine::json& list) const;
    bool _rpc_fx(int sender, const engine::json& a);
    bool _rpc_pop(int sender, const engine::json& a);
    bool _rpc_cust_hit(int sender, const engine::json& a);
    // household.cpp
    void _add_household_calls();
    void _step_household(double dt);
    void _send_fire();
    void _send_elevator();
    bool _rpc_fire(const engine::json& a);
    bool _rpc_paint(const engine::json& a);
    void _apply_snapshot_water(const engine::json& rooms);
    // town.cpp
    void _add_town_calls();
    void _step_town(double dt);
    void _send_customer();
    void _send_town();
    bool _rpc_town(const engine::json& a);
    bool _rpc_town_ev(const engine::json& a);
    bool _rpc_cust_ev(const engine::json& a);
    // prologue.cpp
    void _add_prologue_calls();
    void _step_prologue(double dt);
    void _decide_drive();
    bool _rpc_prologue_state(const engine::json& a);
    // connection.cpp
    void _add_connection_calls();
    void _on_connected(int id);
    void _on_failed();
    void _on_lost();
    void _watchdog(double dt);
    bool _rpc_hello(int sender, const engine::json& a);
    void _refuse(int peer, const std::string& reason);
    bool _rpc_kick(int sender, const engine::json& a);
    bool _rpc_welcome(int sender, const engine::json& a);
    bool _rpc_restore(int sender, const engine::json& a);
    void _departure(int peer);
    void _reset_room();
    std::string _unique_nick(const std::string& wished, int self) const;
    // profile.cpp
    std::string _profile_text() const;
    // lobby.cpp
    void _add_lobby_calls();
    void _players_message();
    bool _rpc_players(int sender, const engine::json& a);
    bool _handle_req(int sender, const std::string& action, const engine::json& arg);
    void _cancel_countdown(bool by_request);
    void _step_countdown(double dt);
    void _step_ping(double dt);
    void _start_all();
    engine::json _resolve_run();
    void _begin_play(double host_clock);
    int _free_colour(int wished) const;
    void _pick_owner();
    // players.cpp
    void _add_player_calls();
    void _make_avatar(int peer);
    void _free_avatars();
    void _sync_avatars();
    void _players_begun();
    void _step_players(double dt);
    void _hit_me(int sender, double dmg, const glm::vec3& dir, const std::string& kind);
    std::optional<glm::vec3> _where(int peer) const;
    bool _partner_near(int actor, int partner) const;
    void _play_emote(int actor, const std::string& id, int partner);
    void _body_emote(int peer, const std::string& id);
    void _bubble(int peer, const std::string& text, double dur, const char* key);
    void _chat_bubble(int sender, const std::string& text);
    bool _check_records(const engine::json& list, engine::json& out) const;
    static bool _check_stats(const engine::json& st, engine::json& clean);
    void _send_pack();
    bool _rpc_inv(int sender, const engine::json& a);
    void _arbitrate_bag(const engine::json& now, const engine::json& base, bool from_peer);
    void _write_bag(const engine::json& slots);
    engine::json _personal(int peer) const;
    engine::json _ghost_pos(int peer) const;
    engine::json _players_dump() const;
    // chat.cpp
    void _add_chat_calls();
    void _chat_line(int sender, const std::string& text);
    void _show_system(const std::string& text);
    // directory.cpp
    void _step_directory(double dt);
    void _directory_answer(const engine::net::HttpResult& r);
    std::string _dir_base() const;
    std::string _public_host() const;

    SessionEnv _env;
    SessionScene* _scene = nullptr;
    std::unique_ptr<engine::net::Transport> _transport;
    std::unique_ptr<engine::net::Calls> _calls;
    engine::net::HttpRequester _dir_http, _beat_http;
    engine::Rng _rng;

    bool _active = false, _is_host = false, _dedicated = false, _in_game = false;
    bool _started = false;
    int _my_id = 1;
    double _now = 0.0;  // monotonic seconds of network steps
    std::vector<Timer> _timers;

    std::string _token;
    std::string _password;  // the room's (host); never logged, dumped or saved
    std::map<int, PlayerEntry> _players;
    std::map<int, std::string> _tokens, _addresses;
    std::map<int, engine::json> _pdata;           // {"inv", "st"}
    std::map<std::string, engine::json> _ghosts;  // by token
    std::map<int, engine::json> _pending_restores;
    std::vector<std::pair<std::string, std::string>> _bans;  // token, address
    std::set<int> _admitted;
    int _join_counter = 0;
    double _join_wait = -1.0;  // seconds waited for the handshake; -1 none

    int _owner = 1;
    double _countdown = -1.0;
    bool _room_locked = false, _listen_host = true;
    engine::json _cfg;
    engine::json _shared_bag = engine::json::array();
    double _ping_acc = 0.0, _beat_acc = 0.0, _stats_acc = 0.0;

    std::deque<engine::json> _chat;

    engine::json _rooms = engine::json::array();
    std::string _room_error;
    std::string _dir_action;
    double _dir_start_ms = 0.0;
    bool _beat_refused = false;

    int _action_counter = 0;

    // props.cpp
    struct PendingSpawn {
        std::string nid;
        int owner = 1;
    };
    void _add_prop_calls();
    void _step_props(double dt);
    void _flush_prop_queue();
    void _props_begin_play();
    void _props_departure(int peer);
    Prop* _live_prop(const std::string& nid) const;
    void _set_owner_local(PropLike& p, int owner, const engine::json& xf, const glm::vec3& vel);
    void _give_owner(PropLike& p, int owner);
    void _decide_claim(int claimant, const std::string& nid, const engine::json& opts);
    void _claimed(const std::string& nid, const engine::json& opts);
    void _claim_refused(const std::string& nid, const std::string& who);
    void _apply_prop_state(Prop& p, const engine::json& state, int flags, double hp);
    Prop* _spawn_net_prop(const std::string& nid, const std::string& def, const engine::json& xf,
                          const engine::json& state, int owner);
    bool _rpc_spawn(int sender, const engine::json& a);
    bool _rpc_remove(int sender, const engine::json& a);
    bool _rpc_ps(int sender, const engine::json& a);
    bool _rpc_pst(int sender, const engine::json& a);
    bool _rpc_pbrk(int sender, const engine::json& a);
    bool _rpc_carpet(int sender, const engine::json& a);
    std::optional<PendingSpawn> _pending_spawn;
    std::vector<std::pair<std::string, bool>> _prop_queue;  // end of frame: nid, send (else hide)
    std::vector<std::string> _puppet_queue;                 // end of frame: become puppets
    std::map<std::string, double> _claims;                  // nid: when this peer claimed it
    std::set<std::string> _told_gone;  // broken or laid: their removal sends nothing more
    int _spawn_counter = 0;
    long _mp_steps = 0;
    double _pst_acc = 0.0;
    // snapshot.cpp
    void _add_snapshot_calls();
    void _send_snapshot(int peer);
    bool _rpc_snapshot(int sender, const engine::json& a);
    std::vector<SnapshotPart> _snapshot_parts;
    std::vector<engine::json> _paint_log;
    int _snap_entries = -1;  // prop entries of the last snapshot applied here; -1 none
    int _snap_paint_lists = 0;
    // Players in the game.
    std::map<int, engine::WeakRef<RemotePlayer>> _avatars;
    ObjRef _pack_hooked;  // the inventory whose changes send the backpack
    bool _events_hooked = false, _bag_writing = false;
    PlayerState _pl_sent;    // the last state sent
    double _pl_quiet = 0.0;  // seconds since it went
    int _bag_version = 0;    // the shared bag's number: the host's last, a client's written
    std::map<int, engine::json> _bag_history;  // host: bags by number
    // The household and the day (household.cpp).
    std::vector<engine::json> _paint_queue;  // the log (host) is the snapshot's
    double _paint_acc = 0.0, _mgr_acc = 0.0, _fire_acc = 0.0;
    bool _fire_quiet = false;
    double _fire_repeat = 0.0;  // s left of repeating the cleared grid
    std::string _elev_sig;
    long _net_steps = 0;  // network-game steps: every third sends the player's state
    int _paint_lists_in = 0;
    std::map<int, double> _ext_budget;  // by sender: seconds of spray the host still takes
    // The customer, the town (town.cpp) and the prologue (prologue.cpp).
    double _cust_acc = 0.0, _cust_repeat = 0.0, _town_acc = 0.0, _pro_acc = 0.0;
    bool _cust_hidden_sent = false;
    engine::json _pro_last;  // the drive's state last sent
    double _pro_same = 0.0;  // s since it was last sent
    std::vector<engine::json> _town_queue;
    std::vector<std::vector<long long>> _town_sent;  // per row: the quantised values last sent
    std::vector<std::string> _town_texts_sent;       // per row: its texts last sent, joined
    int _town_msgs = 0;
    struct AvatarPose {
        glm::vec3 pos;
        double yaw;
        bool alive;
    };
    std::map<int, AvatarPose> _avatar_poses;
};

}  // namespace game
