/*
 * Runs the backend manager against small local HTTP servers and checks what it posts and what an
 * answer does to the player id, the stored preference and the message bus. A call on the manager
 * returns before its answer is handled; that happens when the web layer is polled, so a test makes
 * its calls, polls until nothing is pending, then reads the server's requests or the manager's
 * state. Preferences, the bus and the log recorder are shared by the process and are cleared
 * around each test. The last tests cover the social manager, the form text of values and the
 * source of the server address.
 */
#include "framework/backend/backend_manager.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/web.h"
#include "platform/world.h"
#include "tests/platform/core/fixture.h"
#include "tests/platform/services/http_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

namespace framework {
namespace {

using platform::Prefs;
using platform::Web;
using testing_support::RefusingPort;
using testing_support::TestHttpServer;

// Polls like the frame loop until every request has called back; false after five seconds.
bool PollUntilDone() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        Web::Poll();
        // Checked after the poll, so a request whose callback has just run no longer counts, and
        // with none open the function returns true at once.
        if (Web::Pending() == 0) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
}

class BackendTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A proxy set in the environment could catch requests meant for the local servers.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
        Prefs::Open({});
        Prefs::DeleteAll();
        MessageManager::main().Clear();
        platform::Log::SetRecording(true);
        platform::Log::TakeRecorded();
    }
    void TearDown() override {
        WorldTest::TearDown();
        Web::Shutdown();
        MessageManager::main().Clear();
        Prefs::DeleteAll();
        platform::Log::SetRecording(false);
    }
    // Overwrites the loaded address and game id, so the tests' requests do not go to the shipped
    // server. No frame is run here: a test that needs the manager started calls Frames itself.
    BackEndManager& Make(const std::string& url, bool debugBuild) {
        auto& node = platform::World::Get().CreateRoot("BackEndManager");
        auto& manager = node.Add<BackEndManager>();
        manager.serverURL = url;
        manager.gameID = "game-7";
        manager.debugBuild = debugBuild;
        // Below the five seconds of PollUntilDone, so a hanging request ends as a time-out of the
        // manager first.
        manager.timeoutSeconds = 2.0;
        return manager;
    }
    // After AddPlayer this answer counts as the new id, so the player is then called ok.
    static TestHttpServer::Reply Echo(const TestHttpServer::Request&) { return {.status = 200, .body = "ok"}; }
};

// A version 4 id in lower case: the third group starts with 4, the fourth with 8, 9, a or b.
const std::regex kGuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST_F(BackendTest, EveryOperationPostsItsFieldsInOrderWithTheDebugFieldLast) {
    // The product name is encoded with the web layer's own function, so the cases hold for
    // whatever name the application has; they check the field's place, not its encoding.
    std::string product = Web::EncodeForm({{"name", platform::Application::ProductName()}});
    struct Case {
        const char* what;
        void (*call)(BackEndManager&);
        bool debugBuild;
        std::string target;
        std::string body;
    };
    const Case cases[] = {
        {"add game", [](BackEndManager& m) { m.AddGame(); }, false, "/game/add_game", "gameID=game-7&" + product},
        {"add game, debug", [](BackEndManager& m) { m.AddGame(); }, true, "/game/add_game",
         "gameID=game-7&" + product + "&test=1"},
        {"add player", [](BackEndManager& m) { m.AddPlayer(); }, false, "/game/add_player",
         "gameID=game-7&playerID=p+1%262"},
        {"add player, debug", [](BackEndManager& m) { m.AddPlayer(); }, true, "/game/add_player",
         "gameID=game-7&playerID=p+1%262&test=1"},
        {"add score",
         [](BackEndManager& m) {
             // The request must carry this id and not the stored one, so a value set on the
             // manager wins over the preference.
             m.playerID = "abc";
             m.AddScore(12, -340, 3);
         },
         false, "/game/add_score", "level=12&score=-340&stars=3&gameID=game-7&playerID=abc"},
        {"add score, debug",
         [](BackEndManager& m) {
             m.playerID = "abc";
             m.AddScore(1, 0, 0);
         },
         true, "/game/add_score", "level=1&score=0&stars=0&gameID=game-7&playerID=abc&test=1"},
        {"delete player", [](BackEndManager& m) { m.DeletePlayer(); }, false, "/game/delete_player",
         "gameID=game-7&playerID=p+1%262"},
        {"delete player, debug", [](BackEndManager& m) { m.DeletePlayer(); }, true, "/game/delete_player",
         "gameID=game-7&playerID=p+1%262&test=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same stored id (an earlier answer replaced or emptied it).
        Prefs::SetString(BackEndManager::playerIDPref, "p 1&2");
        TestHttpServer server(Echo);
        // A trailing slash of the address must not double the path's slash.
        BackEndManager& manager = Make(server.Url("/"), c.debugBuild);
        Frames(1);
        c.call(manager);
        ASSERT_TRUE(PollUntilDone());
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
        // The stored id p 1&2 arrives as p+1%262: the space turns into a plus and the ampersand
        // into %26, which keeps it from splitting the field; the final 2 is the id's own.
        EXPECT_EQ(requests[0].body, c.body);
        platform::Destroy(manager.node());
        Frames(1);
    }
}

TEST_F(BackendTest, QuotedPlayerIdOfTheServerIsStoredWithoutQuotesAndAnnounced) {
    // Quotes go from both ends, even when doubled, while one inside stays: the last body loses its
    // outer pair and keeps the quote between x and y. A body without quotes is taken as it is.
    const struct {
        std::string body, id;
    } cases[] = {{"\"12345\"", "12345"}, {"67890", "67890"}, {"\"\"a-b\"\"", "a-b"}, {"\"x\"y\"", "x\"y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TestHttpServer server([&](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = c.body}; });
        BackEndManager& manager = Make(server.Url(""), false);
        int announced = 0;
        // Also removes the previous case's observer, whose lambda refers to a counter and a
        // manager that are gone.
        MessageManager::main().Clear();
        MessageManager::main().AddObserver(BackEndManager::AddPlayerMessageID,
                                           MessageObserver(&announced, "count", [&](const Message& m) {
                                               ++announced;
                                               EXPECT_FALSE(m.data.has_value());
                                               EXPECT_EQ(m.sender.lock().get(), static_cast<const void*>(&manager));
                                           }));
        manager.AddPlayer();
        EXPECT_EQ(announced, 0) << "the answer comes from the frame loop's poll";
        ASSERT_TRUE(PollUntilDone());
        EXPECT_EQ(manager.playerID, c.id);
        EXPECT_EQ(Prefs::GetString(BackEndManager::playerIDPref), c.id);
        EXPECT_EQ(announced, 1);
        platform::Destroy(manager.node());
        Frames(1);
    }
}

TEST_F(BackendTest, WithoutAStoredIdAFreshGuidIsSentEveryTime) {
    TestHttpServer server(Echo);
    BackEndManager& manager = Make(server.Url(""), false);
    // Both requests are made before an answer is polled, and no id is stored, so each has to make
    // its own. A generated id is not kept for the next call.
    manager.DeletePlayer();
    manager.DeletePlayer();
    ASSERT_TRUE(PollUntilDone());
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    std::string ids[2];
    for (int i = 0; i < 2; ++i) {
        const std::string prefix = "gameID=game-7&playerID=";
        ASSERT_EQ(requests[i].body.rfind(prefix, 0), 0u) << requests[i].body;
        ids[i] = requests[i].body.substr(prefix.size());
        EXPECT_TRUE(std::regex_match(ids[i], kGuid)) << ids[i];
    }
    EXPECT_NE(ids[0], ids[1]);
    // The deletion's answer forgets the player.
    EXPECT_EQ(manager.playerID, "");
    // The key stays, with an empty text. The fallback unset would show up if the key were missing,
    // so this tells emptied from deleted.
    EXPECT_TRUE(Prefs::HasKey(BackEndManager::playerIDPref));
    EXPECT_EQ(Prefs::GetString(BackEndManager::playerIDPref, "unset"), "");
}

TEST_F(BackendTest, DeletionAnswerEmptiesIdAndName) {
    TestHttpServer server(Echo);
    Prefs::SetString(BackEndManager::playerIDPref, "kept");
    BackEndManager& manager = Make(server.Url(""), false);
    manager.playerName = "Ann";
    manager.DeletePlayer();
    // The call has loaded the id from the preferences, and it must still be there now; the answer
    // is what empties it.
    EXPECT_EQ(manager.playerID, "kept");
    ASSERT_TRUE(PollUntilDone());
    EXPECT_EQ(manager.playerID, "");
    EXPECT_EQ(manager.playerName, "");
    EXPECT_EQ(Prefs::GetString(BackEndManager::playerIDPref), "");
}

TEST_F(BackendTest, NetworkFailuresAreLoggedAndChangeNothingWhileServerErrorsCountAsAnswers) {
    RefusingPort refusing;
    TestHttpServer slow(
        [](const TestHttpServer::Request&) { return TestHttpServer::Reply{.body = "\"late\"", .delaySeconds = 3.0}; });
    // A 500 does not count as a failure: its body is still taken as the id, stored and announced.
    TestHttpServer failing(
        [](const TestHttpServer::Request&) { return TestHttpServer::Reply{.status = 500, .body = "\"from-500\""}; });
    const struct {
        const char* what;
        std::string url;
        double timeout;
        std::string logged; // empty: no error line, the body is taken
        std::string id;
    } cases[] = {
        {"no server", "http://127.0.0.1:" + std::to_string(refusing.Port()), 2.0,
         std::string("WWW Error: ") + platform::kWebCantConnectText, "stored"},
        {"time-out", slow.Url(""), 0.3, std::string("WWW Error: ") + platform::kWebTimedOutText, "stored"},
        {"server error", failing.Url(""), 2.0, "", "from-500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same id, so finding it unchanged afterwards shows that a
        // failure wrote nothing.
        Prefs::SetString(BackEndManager::playerIDPref, "stored");
        BackEndManager& manager = Make(c.url, false);
        manager.timeoutSeconds = c.timeout;
        int announced = 0;
        MessageManager::main().Clear();
        MessageManager::main().AddObserver(BackEndManager::AddPlayerMessageID,
                                           MessageObserver(&announced, "count", [&](const Message&) { ++announced; }));
        // Lines from the case before could otherwise satisfy the search for the error text.
        platform::Log::TakeRecorded();
        manager.AddPlayer();
        ASSERT_TRUE(PollUntilDone());
        auto lines = platform::Log::TakeRecorded();
        if (c.logged.empty()) {
            EXPECT_FALSE(Contains(lines, "WWW Error: "));
            EXPECT_EQ(announced, 1);
        } else {
            EXPECT_TRUE(Contains(lines, c.logged)) << ::testing::PrintToString(lines);
            EXPECT_EQ(announced, 0);
        }
        EXPECT_EQ(manager.playerID, c.id);
        EXPECT_EQ(Prefs::GetString(BackEndManager::playerIDPref), c.id);
        platform::Destroy(manager.node());
        Frames(1);
    }
}

TEST_F(BackendTest, StartingReportsNotImplementedAndRegistersNoObservers) {
    BackEndManager& manager = Make("http://127.0.0.1:1", false);
    Frames(2);
    EXPECT_EQ(BackEndManager::Instance, &manager);
    EXPECT_TRUE(Contains(platform::Log::TakeRecorded(), backend_texts::kNotImplemented));
    for (const char* id : {FacebookManager::LoginMessage, FacebookManager::Name, BackEndManager::AddScoreMessageID})
        EXPECT_EQ(MessageManager::main().ObserverCount(id), 0u) << id;
    manager.AddObservers();
    for (const char* id : {FacebookManager::LoginMessage, FacebookManager::Name, BackEndManager::AddScoreMessageID})
        EXPECT_EQ(MessageManager::main().ObserverCount(id), 1u) << id;
    // Destroying the manager must take its observers off the bus as well; a later message would
    // otherwise reach an object that is gone.
    platform::Destroy(manager.node());
    Frames(1);
    EXPECT_EQ(BackEndManager::Instance, nullptr);
    for (const char* id : {FacebookManager::LoginMessage, FacebookManager::Name, BackEndManager::AddScoreMessageID})
        EXPECT_EQ(MessageManager::main().ObserverCount(id), 0u) << id;
}

TEST_F(BackendTest, SocialMessagesRegisterThePlayerAndScoresWaitForALogin) {
    TestHttpServer server(Echo);
    BackEndManager& manager = Make(server.Url(""), true);
    manager.AddObservers();
    // These are static and outlive the manager, hence the clearing at the end of the test.
    FacebookManager::userID = "fb 9";
    FacebookManager::userName = "Zoë";
    auto& bus = MessageManager::main();
    // The login message registers the player with the social id but no name; the name message
    // further down sends both.
    bus.PostNotification(FacebookManager::LoginMessage);
    ASSERT_TRUE(PollUntilDone());
    // Not logged in (this deployment never is): the score message sends nothing.
    bus.PostNotification(BackEndManager::AddScoreMessageID, {}, ValueMap{{"level", 3}, {"score", 90}});
    // The first answer, ok, became the player id, so a known value is put in its place to make the
    // second request's body predictable.
    manager.playerID = "known";
    bus.PostNotification(FacebookManager::Name);
    ASSERT_TRUE(PollUntilDone());
    auto requests = server.Requests();
    // Two requests for three messages: the score posted in between has sent nothing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/game/add_player");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(requests[0].body, match,
                                 std::regex("gameID=game-7&playerID=([0-9a-f-]{36})&facebookID=fb\\+9&test=1")))
        << requests[0].body;
    EXPECT_TRUE(std::regex_match(match[1].str(), kGuid));
    EXPECT_EQ(requests[1].target, "/game/add_player");
    // The ë is sent as its two UTF-8 bytes, C3 and AB, and the debug field still comes last.
    EXPECT_EQ(requests[1].body, "gameID=game-7&playerID=known&facebookID=fb+9&name=Zo%C3%AB&test=1");
    FacebookManager::userID.clear();
    FacebookManager::userName.clear();
}

TEST_F(BackendTest, SocialManagerIsNeverReadyAndASecondOneGoes) {
    auto& first = platform::World::Get().CreateRoot("Facebook").Add<FacebookManager>();
    // The first manager has to take the instance before the second appears; the second then
    // removes its whole node, not just itself.
    Frames(1);
    auto& secondNode = platform::World::Get().CreateRoot("Facebook2");
    secondNode.Add<FacebookManager>();
    Frames(1);
    EXPECT_EQ(FacebookManager::Instance, &first);
    EXPECT_EQ(platform::World::Get().FindByName("Facebook2"), nullptr);
    first.Login();
    EXPECT_FALSE(FacebookManager::IsInitialized());
    EXPECT_FALSE(FacebookManager::IsLoggedIn());
}

TEST_F(BackendTest, FormTextOfValues) {
    // The second number does not fit in 32 bits, true is written with a capital letter, and an
    // empty value gives an empty text.
    const struct {
        Value value;
        std::string text;
    } cases[] = {{Value(42), "42"},     {Value(int64_t{-9000000000}), "-9000000000"},
                 {Value("a b"), "a b"}, {Value(2.5), "2.5"},
                 {Value(true), "True"}, {Value(), ""}};
    for (const auto& c : cases) EXPECT_EQ(FormText(c.value), c.text);
}

TEST_F(BackendTest, TheAddressComesFromContentAndTheCommandLineReplacesIt) {
    BackendSettings shipped = LoadBackendSettings();
    EXPECT_FALSE(shipped.serverURL.empty());
    EXPECT_FALSE(shipped.gameID.empty());
    // The two slashes at the end are both cut from the loaded address. The override replaces the
    // address alone; the game id still comes from content.
    SetBackendServerOverride("http://127.0.0.1:9/api//");
    BackendSettings given = LoadBackendSettings();
    auto& manager = platform::World::Get().CreateRoot("BackEndManager").Add<BackEndManager>();
    // Taken back before the checks: the manager read its address when it was added, so it keeps
    // the override while a new load gives the shipped one.
    SetBackendServerOverride(std::nullopt);
    EXPECT_EQ(given.serverURL, "http://127.0.0.1:9/api");
    EXPECT_EQ(given.gameID, shipped.gameID);
    EXPECT_EQ(manager.serverURL, "http://127.0.0.1:9/api");
    EXPECT_EQ(manager.gameID, shipped.gameID);
    EXPECT_EQ(LoadBackendSettings().serverURL, shipped.serverURL);
}

} // namespace
} // namespace framework
