/*
 * Checks the message bus: who is called for an id, in which order, and what a removal matches. The
 * tests register observers on the one shared bus, post, and compare the calls written into a
 * common list, so the order across listeners shows as well. The bus is emptied before and after
 * each test because it outlives them.
 */
#include "framework/services/message_manager.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using framework::Message;
using framework::MessageManager;
using framework::MessageObserver;
namespace bus = framework::bus_messages;

struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void OnMessage(const Message& m) { calls->push_back(name + ":" + m.ID); }
    void Other(const Message& m) { calls->push_back(name + "/other:" + m.ID); }
};

class MessageManagerTest : public ::testing::Test {
protected:
    void SetUp() override { bus.Clear(); }
    void TearDown() override { bus.Clear(); }
    // Shares its name with the namespace alias above. In front of :: the compiler looks only for
    // namespaces, types and templates, so bus::kPosting still means the alias, while
    // bus.PostNotification uses this member.
    MessageManager& bus = MessageManager::main();
    std::vector<std::string> calls;
};

TEST_F(MessageManagerTest, PostingWithoutObserversLogsThePostingLineOnly) {
    platform::LogCapture log;
    bus.PostNotification("x");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("MessageManager:Posting Notification [x]"));
    bus.PostNotification("");
    EXPECT_EQ(log.Lines().size(), 1u); // an empty id is ignored
}

TEST_F(MessageManagerTest, ObserversAreCalledInRegistrationOrderWithTheData) {
    Listener a{&calls, "a"}, b{&calls, "b"};
    // b goes first, so an order by name could not pass.
    bus.AddObserver("x", MessageObserver(&b, &Listener::OnMessage));
    bus.AddObserver("x", MessageObserver(&a, &Listener::OnMessage));
    bus.AddObserver("x", MessageObserver(&b, &Listener::OnMessage)); // twice: called twice
    std::string seen;
    bus.AddObserver("x", MessageObserver(nullptr, "data", [&](const Message& m) {
                        seen = *m.data->Find("screenName")->As<std::string>();
                    }));
    platform::LogCapture log;
    auto sender = std::make_shared<int>(1);
    bus.PostNotification("x", sender, framework::ValueMap{{"screenName", "Menu"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"b:x", "a:x", "b:x"}));
    EXPECT_EQ(seen, "Menu");
    // The second line comes only when somebody observes the id; a post without observers logs just
    // the first.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{std::string(bus::kPosting) + "x]", bus::kPosted}));
}

TEST_F(MessageManagerTest, AFailingObserverEndsThatDelivery) {
    bus.AddObserver("x", MessageObserver(nullptr, "fail", [](const Message&) { throw std::runtime_error("boom"); }));
    Listener b{&calls, "b"};
    bus.AddObserver("x", MessageObserver(&b, &Listener::OnMessage));
    // The exception leaves PostNotification, so b, registered behind the failing observer, is not
    // called.
    EXPECT_THROW(bus.PostNotification("x"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MessageManagerTest, RemoveTakesTheLastEqualRegistration) {
    Listener a{&calls, "a"}, b{&calls, "b"};
    bus.AddObserver("x", MessageObserver(&a, &Listener::OnMessage));
    bus.AddObserver("x", MessageObserver(&b, &Listener::OnMessage));
    bus.AddObserver("x", MessageObserver(&a, &Listener::OnMessage));
    // Equal means same handler on the same target: another handler or another target is not removed.
    bus.RemoveObserver("x", MessageObserver(&a, &Listener::Other));
    // Another target here, and on the next line the right observer under the wrong id.
    bus.RemoveObserver("x", MessageObserver(&calls, "key", [](const Message&) {}));
    bus.RemoveObserver("y", MessageObserver(&a, &Listener::OnMessage));
    EXPECT_EQ(bus.ObserverCount("x"), 3u);
    // From a, b, a the last one goes and leaves a, b; taking the first would leave b, a.
    bus.RemoveObserver("x", MessageObserver(&a, &Listener::OnMessage));
    bus.PostNotification("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:x", "b:x"}));
}

TEST_F(MessageManagerTest, AnObserverMayRemoveItselfWhileBeingCalled) {
    Listener b{&calls, "b"};
    MessageObserver self(&calls, "self", [&](const Message&) {
        calls.push_back("self");
        // Target and key decide what is equal, not the function, so an empty lambda finds the
        // running observer. b must still be called in the same post, and alone in the second.
        bus.RemoveObserver("x", MessageObserver(&calls, "self", [](const Message&) {}));
    });
    bus.AddObserver("x", self);
    bus.AddObserver("x", MessageObserver(&b, &Listener::OnMessage));
    bus.PostNotification("x");
    bus.PostNotification("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "b:x", "b:x"}));
}

} // namespace
