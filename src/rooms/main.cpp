// valmora-rooms: the room directory. Answers GET and POST "/rooms" and POST "/heartbeat" on
// 24564 ("--http-port=", 0 for any free port, which is printed); each room is a dedicated
// game server started here. Stops every server at exit (SIGINT, SIGTERM).
#include <signal.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/args.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "rooms/room_directory.h"

namespace {

constexpr size_t MAX_BODY = 64 * 1024;

int parse_port(const std::optional<std::string>& v, int def) {
    if (!v) return def;
    char* end = nullptr;
    long p = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || p < 0 || p > 65535) {
        log_warn("rooms", "--http-port='%.16s' is not a port: %d is used", v->c_str(), def);
        return def;
    }
    return int(p);
}

}  // namespace

int main(int argc, char** argv) {
    engine::Args args(argc, argv);
    for (const char* n : {"http-port", "game", "user-dir", "bind"}) args.register_name(n);
    args.report_unknown();
    const int want = parse_port(args.value("http-port"), 24564);
    const std::string bind = args.value("bind").value_or("127.0.0.1");
    std::filesystem::path game =
        args.value("game").value_or((engine::executable_dir() / "valmora").string());
    std::string own = "valmora-rooms-";
    own.append(std::to_string(getpid()));
    std::filesystem::path root =
        args.value("user-dir").value_or((std::filesystem::temp_directory_path() / own).string());

    // The signals end the program through one waiting thread, never inside a handler.
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGINT);
    sigaddset(&stop_set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);

    httplib::Server srv;
    srv.set_payload_max_length(MAX_BODY);
    int port = want == 0 ? srv.bind_to_any_port(bind) : (srv.bind_to_port(bind, want) ? want : -1);
    if (port <= 0) {
        std::fprintf(stderr, "valmora-rooms: cannot listen on %s:%d\n", bind.c_str(), want);
        return 1;
    }
    rooms::RoomDirectory dir(
        {game, root, std::string("http://127.0.0.1:").append(std::to_string(port))});
    srv.Get("/rooms", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(engine::dump_json(dir.list()), "application/json");
    });
    srv.Post("/rooms", [&](const httplib::Request& q, httplib::Response& r) {
        r.set_content(engine::dump_json(dir.create(q.body)), "application/json");
    });
    srv.Post("/heartbeat", [&](const httplib::Request& q, httplib::Response& r) {
        dir.heartbeat(q.body);
        r.set_content("{}", "application/json");
    });

    bool done = false;
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stop_set, &sig);
        done = true;
        srv.stop();
    });
    std::thread reaper([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            dir.reap();
        }
    });
    std::printf("VALMORA room directory listening on HTTP %d\n", port);
    std::fflush(stdout);
    srv.listen_after_bind();
    done = true;
    kill(getpid(), SIGTERM);  // wakes the waiter if the server stopped on its own
    waiter.join();
    reaper.join();
    dir.stop_all();
    return 0;
}
