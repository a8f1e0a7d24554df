/*
 * Runs one HTTP request on a worker thread and hands the result over through a Shared block
 * guarded by a mutex. start checks the address, launches the thread and marks the requester busy;
 * it stays busy until poll has collected the result, even if the worker finished long before.
 * start and poll use _running without a lock, so they belong on one thread.
 */
#include "engine/net/http_requester.h"

#include <httplib.h>

#include "engine/core/log.h"

namespace engine::net {

namespace {

bool usable_base(const std::string& base) {
    // Our own servers only speak plain HTTP; anything else is refused before a socket opens.
    if (base.rfind("http://", 0) != 0 || base.size() > 256) return false;
    // A slash or an @ fails here, so a base cannot carry a path or a user name; square brackets
    // pass for IPv6 addresses.
    for (char c : base.substr(7))
        if (!(std::isalnum(uint8_t(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return false;
    return base.size() > 7;
}

}  // namespace

HttpRequester::~HttpRequester() {
    if (_worker.joinable()) _worker.join();
}

bool HttpRequester::start(const std::string& method, const std::string& base,
                          const std::string& path, const std::string& body,
                          const std::string& content_type) {
    if (_running) return false;
    if (!usable_base(base) || path.empty() || path[0] != '/' ||
        (method != "GET" && method != "POST")) {
        log_warn("net", "HTTP request to '%.80s%.80s' refused: not an address of ours",
                 base.c_str(), path.c_str());
        return false;
    }
    // Assigning to a std::thread that is still joinable would end the program.
    if (_worker.joinable()) _worker.join();
    _shared = std::make_shared<Shared>();
    _running = true;
    const double t = _timeout_s;
    // The worker gets copies and its own hold on Shared, and touches no member of the requester.
    _worker = std::thread([shared = _shared, method, base, path, body, content_type, t] {
        HttpResult r;
        httplib::Client cli(base);
        // A time-out of 2.5 becomes 2 seconds and 500000 microseconds.
        const time_t sec = time_t(t);
        const time_t usec = time_t((t - double(sec)) * 1e6);
        cli.set_connection_timeout(sec, usec);
        cli.set_read_timeout(sec, usec);
        cli.set_write_timeout(sec, usec);
        httplib::Request req;
        req.method = method;
        req.path = path;
        if (method == "POST") {
            req.body = body;
            req.set_header("Content-Type", content_type.empty() ? "text/plain" : content_type);
        }
        std::string got;
        bool too_big = false;
        req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
            // Returning false stops the transfer; a body of exactly MAX_BODY bytes still passes.
            if (got.size() + n > MAX_BODY) return (too_big = true, false);
            got.append(data, n);
            return true;
        };
        httplib::Response res;
        httplib::Error err = httplib::Error::Success;
        if (cli.send(req, res, err) && !too_big) {
            r.ok = true;
            r.status = res.status;
            r.body = std::move(got);
        }
        std::lock_guard<std::mutex> lock(shared->m);
        shared->result = std::move(r);
        shared->done = true;
    });
    return true;
}

std::optional<HttpResult> HttpRequester::poll() {
    if (!_running || !_shared) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(_shared->m);
        if (!_shared->done) return std::nullopt;
    }
    // Setting done is the worker's last step, so this join is short, and the result can then be
    // read without the lock.
    if (_worker.joinable()) _worker.join();
    _running = false;
    return std::move(_shared->result);
}

}  // namespace engine::net
