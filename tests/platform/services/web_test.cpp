/*
 * Tests the web facade against a real server on loopback. A request is started with Get or
 * PostForm and runs in the background; Ready counts finished requests that await delivery, Pending
 * counts those not yet delivered, and Poll runs the callbacks on the calling thread. The tests
 * mostly start requests, poll until none is pending, then compare the captured response with what
 * the server was told to say. Where order or thread matters, they wait on Ready instead, because
 * that does not run callbacks.
 */
#include "platform/web.h"

#include "platform/error.h"
#include "platform/log.h"
#include "tests/platform/services/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

using testing_support::RefusingPort;
using testing_support::TestHttpServer;

// Waits (without polling the web facade) until the predicate holds; false after five seconds.
template <typename Done> bool WaitFor(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Polls like the frame loop until every request has called back.
bool PollUntilDone() {
    // Pending is read after Poll, so requests that a callback has just started are waited for as
    // well.
    return WaitFor([] {
        Web::Poll();
        return Web::Pending() == 0;
    });
}

class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loopback only: a proxy from the environment must not see these requests.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
    }
    // The callbacks hold references to locals of the test body, which are gone by now. Dropping
    // leftover requests here keeps them from being delivered in the next test, even when an
    // assertion ended this one early.
    void TearDown() override { Web::Shutdown(); }
};

TEST_F(WebTest, GetDeliversStatusAndBodyOnlyFromPoll) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Reply{.status = 200, .body = "hello " + request.target};
    });
    int calls = 0;
    WebResponse seen;
    std::thread::id caller;
    Web::Get(server.Url("/ping?x=1"), [&](const WebResponse& response) {
        ++calls;
        seen = response;
        caller = std::this_thread::get_id();
    });

    // Waiting on Ready proves that the answer has arrived while no Poll has been made. The short
    // sleep after it gives a wrongly early callback time to show itself.
    ASSERT_TRUE(WaitFor([] { return Web::Ready() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0) << "a finished request must wait for Poll";
    EXPECT_EQ(Web::Pending(), 1u);

    EXPECT_EQ(Web::Poll(), 1);
    EXPECT_EQ(calls, 1);
    // The callback must run on the thread that polls, so callers can touch their own state in it
    // without locks.
    EXPECT_EQ(caller, std::this_thread::get_id());
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.body, "hello /ping?x=1");
    EXPECT_EQ(seen.error, WebError::None);
    EXPECT_EQ(seen.errorText, "");
    EXPECT_EQ(Web::Pending(), 0u);
    EXPECT_EQ(Web::Poll(), 0);
    EXPECT_EQ(calls, 1);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
}

// The ok flag says that an HTTP answer came back, not that its status means success. Callers who
// care about a 404 must look at the status as well.
TEST_F(WebTest, HttpErrorStatusIsAnAnswer) {
    TestHttpServer server(
        [](const TestHttpServer::Request&) { return TestHttpServer::Reply{.status = 404, .body = "no such page"}; });
    WebResponse seen;
    Web::Get(server.Url("/missing"), [&](const WebResponse& response) { seen = response; });
    ASSERT_TRUE(PollUntilDone());
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ(seen.status, 404);
    EXPECT_EQ(seen.body, "no such page");
}

TEST_F(WebTest, PostSendsEscapedFormFieldsInOrder) {
    // The quotes belong to the body and must come back untouched, as the facade does no parsing of
    // its own.
    TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = "\"42\""}; });
    WebResponse seen;
    Web::PostForm(server.Url("/game/add_player"),
                  {{"gameID", "pyramid"}, {"name", "Cardelia Pyramid"}, {"note", "a&b=c+d/é"}},
                  [&](const WebResponse& response) { seen = response; });
    ASSERT_TRUE(PollUntilDone());
    EXPECT_TRUE(seen.ok);
    EXPECT_EQ(seen.body, "\"42\"");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/game/add_player");
    EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
    // The space becomes a plus, so the real plus has to be sent as %2B. The é is two bytes in
    // UTF-8 and is escaped byte by byte as %C3%A9.
    EXPECT_EQ(requests[0].body, "gameID=pyramid&name=Cardelia+Pyramid&note=a%26b%3Dc%2Bd%2F%C3%A9");
}

// Needs no fixture, since EncodeForm is called directly and no request is started.
TEST(WebFormTest, EncodesLikeHtmlForms) {
    struct Case {
        WebFields fields;
        std::string encoded;
    };
    // The characters * - . _ pass through while ~ becomes %7E, which differs from ordinary URL
    // escaping. The nul case gives its length of 8 explicitly, because a plain literal would end
    // after "nul" and the zero byte would never be tested.
    const Case cases[] = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        {{{"a", ""}, {"b", "2"}}, "a=&b=2"},
        {{{"space name", "x y"}}, "space+name=x+y"},
        {{{"k", "*-._~"}}, "k=*-._%7E"},
        {{{"k", "a&b=c"}}, "k=a%26b%3Dc"},
        {{{"k", "100%+"}}, "k=100%25%2B"},
        {{{"k", "line\r\nbreak"}}, "k=line%0D%0Abreak"},
        {{{"k", std::string("nul\0byte", 8)}}, "k=nul%00byte"},
        {{{"k", "\xC3\xA9"}}, "k=%C3%A9"},
        {{{"level", "3"}, {"score", "1200"}, {"stars", "2"}}, "level=3&score=1200&stars=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Web::EncodeForm(c.fields), c.encoded);
}

// The three times are set well apart: the request gives up after 0.2 seconds, the test allows 2,
// and the server would answer after 3. Finishing within the bound therefore shows that the timeout
// ended the request. The server's destructor cuts the remaining delay short, so the test does not
// sit it out.
TEST_F(WebTest, SlowServerRunsIntoTheTimeOut) {
    TestHttpServer server(
        [](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = "late", .delaySeconds = 3.0}; });
    WebResponse seen;
    auto started = std::chrono::steady_clock::now();
    Web::Get(server.Url("/slow"), [&](const WebResponse& response) { seen = response; }, {.timeoutSeconds = 0.2});
    ASSERT_TRUE(PollUntilDone());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(seen.ok);
    EXPECT_EQ(seen.error, WebError::TimedOut);
    EXPECT_EQ(seen.errorText, "Request timed out");
    EXPECT_EQ(seen.body, "");
}

TEST_F(WebTest, RefusedConnectionFailsWithAMessage) {
    RefusingPort refusing;
    WebResponse seen;
    int calls = 0;
    Web::PostForm("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/game/add_game", {{"gameID", "g"}},
                  [&](const WebResponse& response) {
                      ++calls;
                      seen = response;
                  });
    ASSERT_TRUE(PollUntilDone());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(seen.ok);
    // Status 0 marks that no HTTP answer was received, unlike a 404, which is one.
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.error, WebError::CantConnect);
    EXPECT_EQ(seen.errorText, "Cannot connect to server");
}

// A refused URL still reports through the callback, so callers have one path for all these
// failures. The file case matters most: it must not read from the local disk, hence the check for
// an empty body.
TEST_F(WebTest, OnlyHttpAndHttpsUrlsAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
        WebResponse seen;
        Web::Get(url, [&](const WebResponse& response) { seen = response; });
        ASSERT_TRUE(PollUntilDone()) << url;
        EXPECT_FALSE(seen.ok) << url;
        EXPECT_EQ(seen.error, WebError::BadUrl) << url;
        EXPECT_EQ(seen.errorText, "Unsupported or malformed URL") << url;
        EXPECT_EQ(seen.body, "") << url;
    }
}

TEST_F(WebTest, RedirectsAreFollowedOnlyToTheWeb) {
    // The relative target "/here" has to be resolved against the server's own address. The file
    // target must be refused with the same error as a file URL given directly, even though the
    // first hop was plain HTTP.
    TestHttpServer server([](const TestHttpServer::Request& request) {
        if (request.target == "/moved") return TestHttpServer::Reply{.status = 302, .location = "/here"};
        if (request.target == "/to-file") return TestHttpServer::Reply{.status = 302, .location = "file:///etc/passwd"};
        return TestHttpServer::Reply{.body = "arrived"};
    });
    WebResponse moved, toFile;
    Web::Get(server.Url("/moved"), [&](const WebResponse& response) { moved = response; });
    Web::Get(server.Url("/to-file"), [&](const WebResponse& response) { toFile = response; });
    ASSERT_TRUE(PollUntilDone());
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body, "arrived");
    EXPECT_FALSE(toFile.ok);
    EXPECT_EQ(toFile.error, WebError::BadUrl);
    EXPECT_EQ(toFile.body, "");
}

// The slow request is started first but finishes last. Polling waits until both are ready, so one
// Poll delivers both and the order seen can come from completion alone, not from the start order
// or from separate polls.
TEST_F(WebTest, CallbacksRunInCompletionOrder) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Reply{.body = request.target, .delaySeconds = request.target == "/slow" ? 0.5 : 0.0};
    });
    std::vector<std::string> order;
    auto record = [&](const WebResponse& response) { order.push_back(response.body); };
    Web::Get(server.Url("/slow"), record);
    Web::Get(server.Url("/fast"), record);
    ASSERT_TRUE(WaitFor([] { return Web::Ready() == 2; }));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(Web::Poll(), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"/fast", "/slow"}));
}

TEST_F(WebTest, CancelledRequestNeverCallsBack) {
    // The delay keeps both requests in flight while the first is cancelled. Pending must drop from
    // 2 to 1 at once, without a Poll.
    TestHttpServer server(
        [](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = "x", .delaySeconds = 0.2}; });
    int cancelledCalls = 0;
    int otherCalls = 0;
    WebRequestId id = Web::Get(server.Url("/a"), [&](const WebResponse&) { ++cancelledCalls; });
    Web::Get(server.Url("/b"), [&](const WebResponse&) { ++otherCalls; });
    EXPECT_NE(id, 0u);
    Web::Cancel(id);
    Web::Cancel(id + 1000); // unknown ids are ignored
    EXPECT_EQ(Web::Pending(), 1u);
    ASSERT_TRUE(PollUntilDone());
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(otherCalls, 1);
}

TEST_F(WebTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = "x"}; });
    LogCapture log;
    int later = 0;
    bool chainedDelivered = false;
    Web::Get(server.Url("/1"), [](const WebResponse&) { Raise("Can't find card with id 99"); });
    // Waiting here fixes the completion order, so the throwing callback runs before the second
    // one. Poll then returns 2, which means that a callback that throws still counts as delivered.
    ASSERT_TRUE(WaitFor([] { return Web::Ready() == 1; }));
    Web::Get(server.Url("/2"), [&](const WebResponse&) {
        ++later;
        // A request started from a callback is delivered by a later Poll, not this one.
        Web::Get(server.Url("/3"), [&](const WebResponse&) { chainedDelivered = true; });
    });
    ASSERT_TRUE(WaitFor([] { return Web::Ready() == 2; }));
    EXPECT_EQ(Web::Poll(), 2);
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(chainedDelivered);
    EXPECT_TRUE(log.Contains("Can't find card with id 99"));
    ASSERT_TRUE(PollUntilDone());
    EXPECT_TRUE(chainedDelivered);
}

TEST_F(WebTest, ShutdownDropsPendingRequestsAndAllowsNewOnes) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Reply{.body = "ok", .delaySeconds = request.target == "/slow" ? 3.0 : 0.0};
    });
    int dropped = 0;
    Web::Get(server.Url("/slow"), [&](const WebResponse&) { ++dropped; });
    auto started = std::chrono::steady_clock::now();
    // The server holds its answer for 3 seconds, so returning within one second shows that the
    // request was abandoned, not awaited.
    Web::Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "shutdown must not wait";
    EXPECT_EQ(Web::Pending(), 0u);
    EXPECT_EQ(Web::Poll(), 0);
    EXPECT_EQ(dropped, 0);

    WebResponse seen;
    Web::Get(server.Url("/fast"), [&](const WebResponse& response) { seen = response; });
    ASSERT_TRUE(PollUntilDone());
    EXPECT_EQ(seen.body, "ok");
    // Checked again after more polling, since a dropped request could otherwise surface together
    // with the new one.
    EXPECT_EQ(dropped, 0);
}

} // namespace
} // namespace platform
