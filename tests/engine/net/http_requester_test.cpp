/*
 * Drives the HTTP requester against a small server in the same process and checks what counts as
 * an answer. LocalServer answers from its own thread while the test thread starts a request and
 * polls for its result through wait. One requester carries the requests one after another, so each
 * result has to be collected before the next start.
 */
#include "engine/net/http_requester.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

using namespace engine::net;

namespace {

// A local server on a free port, in a thread of its own, stopped at the end.
struct LocalServer {
    httplib::Server srv;
    std::thread th;
    int port = 0;
    LocalServer() {
        srv.Get("/rooms", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("{\"rooms\": []}", "application/json");
        });
        srv.Get("/fail", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
        srv.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(HttpRequester::MAX_BODY + 10, 'x'), "text/plain");
        });
        srv.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // Longer than the 0.5 s limit of the requester that asks for this path.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        srv.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.body, "application/json");
        });
        // Binding here, before the thread starts, makes the port known to the test at once.
        port = srv.bind_to_any_port("127.0.0.1");
        th = std::thread([this] { srv.listen_after_bind(); });
        // Waits up to a second for the server to be running, so that requests and a later stop do
        // not come before it listens.
        for (int i = 0; i < 200 && !srv.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalServer() {
        // stop makes the listening call return, which lets join finish. Destroying a thread that
        // is still joinable would end the program.
        srv.stop();
        th.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// Gives up after about 5 s. ADD_FAILURE marks the test as failed without ending it, so the caller
// goes on with an empty result.
HttpResult wait(HttpRequester& r) {
    for (int i = 0; i < 1000; ++i) {
        if (auto res = r.poll()) return *res;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no result";
    return {};
}

}  // namespace

TEST(HttpRequester, carries_one_request_at_a_time_and_reports_status_and_body) {
    LocalServer s;
    HttpRequester r(2.0);
    ASSERT_TRUE(r.start("GET", s.base(), "/rooms"));
    // The first result has not been collected, so a second start is refused and leaves the first
    // request intact.
    EXPECT_FALSE(r.start("GET", s.base(), "/rooms")) << "busy";
    HttpResult a = wait(r);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "{\"rooms\": []}");
    EXPECT_FALSE(r.poll()) << "a result is given once";

    ASSERT_TRUE(r.start("POST", s.base(), "/echo", "{\"name\":\"x\"}", "application/json"));
    EXPECT_EQ(wait(r).body, "{\"name\":\"x\"}");
    ASSERT_TRUE(r.start("GET", s.base(), "/fail"));
    // A server error is still an answer and keeps its status, unlike the status 0 that stands for
    // no answer below.
    EXPECT_EQ(wait(r).status, 500);
}

TEST(HttpRequester, an_oversized_body_a_time_out_and_a_foreign_address_count_as_no_answer) {
    LocalServer s;
    HttpRequester r(0.5);
    ASSERT_TRUE(r.start("GET", s.base(), "/big"));
    HttpResult big = wait(r);
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.status, 0);
    ASSERT_TRUE(r.start("GET", s.base(), "/slow"));
    EXPECT_EQ(wait(r).status, 0);
    // Refused by start itself, so there is no result to wait for.
    EXPECT_FALSE(r.start("GET", "file:///etc", "/passwd"));
    EXPECT_FALSE(r.start("GET", "http://a b", "/"));
}
