#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine::net {

struct HttpResult {
    bool ok = false;  // an answer came (any status)
    int status = 0;   // 0 when no answer came
    std::string body;
};

// One HTTP request at a time, carried on a worker thread so the game's thread never waits;
// the answer is picked up by `poll` on the game's thread. An answer whose body passes
// MAX_BODY counts as no answer. Only "http://host[:port]" addresses are used.
class HttpRequester {
public:
    static constexpr size_t MAX_BODY = 1u << 20;

    explicit HttpRequester(double timeout_s) : _timeout_s(timeout_s) {}
    ~HttpRequester();  // waits for a running request (bounded by the time-out)
    HttpRequester(const HttpRequester&) = delete;
    HttpRequester& operator=(const HttpRequester&) = delete;

    // `base` "http://host:port", `path` "/rooms"; `method` "GET" or "POST". False when busy
    // or the address is not usable (nothing was started).
    bool start(const std::string& method, const std::string& base, const std::string& path,
               const std::string& body = {}, const std::string& content_type = {});
    bool busy() const { return _running; }
    // The finished request's result, once; nullopt while it runs or when none ran.
    std::optional<HttpResult> poll();

private:
    struct Shared {
        std::mutex m;
        bool done = false;
        HttpResult result;
    };
    double _timeout_s;
    bool _running = false;
    std::shared_ptr<Shared> _shared;
    std::thread _worker;
};

}  // namespace engine::net
