/*
 * Checks two service components inside a world: one brings the dispatcher's queue into the frame
 * loop, the other ties pausing and resuming of music to bus messages. Adding such a component,
 * switching it and destroying its node must keep its registration in step, so that no dispatcher
 * and no observer is left behind.
 */
#include "framework/services/components.h"

#include "platform/world.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using framework::Dispatcher;
using framework::MessageManager;

class ServicesComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::World::Reset();
        MessageManager::main().Clear();
    }
    void TearDown() override {
        platform::World::Reset();
        MessageManager::main().Clear();
    }
};

TEST_F(ServicesComponentsTest, OneDispatcherComponentRunsTheQueueEachFrame) {
    auto& managers = platform::World::Get().CreateRoot("Managers");
    auto& first = managers.Add<framework::DispatcherComponent>();
    auto& second = managers.AddChild("copy").Add<framework::DispatcherComponent>();
    EXPECT_NE(first.dispatcher(), nullptr);
    EXPECT_EQ(second.dispatcher(), nullptr);
    // Only one dispatcher can be live, so the later component gets none and is switched off.
    EXPECT_FALSE(second.enabled);
    int ran = 0;
    // Queued from a worker because a call on the main thread would run at once and prove nothing
    // about the frame.
    std::thread([&] { Dispatcher::InvokeAsync([&] { ++ran; }); }).join();
    platform::World::Get().Step(1.0f / 60);
    EXPECT_EQ(ran, 1);
    platform::DestroyImmediate(managers);
    EXPECT_EQ(Dispatcher::Instance(), nullptr);
}

TEST_F(ServicesComponentsTest, PauseMusicObservesOnlyWhileEnabled) {
    platform::Audio::Init();
    platform::AudioSource music;
    music.SetClip(platform::AudioClip("music", platform::AudioChannels::Mono, std::vector<float>(44100, 0.0f)));
    // Looping keeps the clip from ending by itself, so IsPlaying changes through the messages
    // alone.
    music.SetLoop(true);
    music.Play();
    auto& node = platform::World::Get().CreateRoot("Music");
    auto& pause = node.Add<framework::PauseMusic>();
    // Set after Add, which has already registered the observers: the handlers need it only when a
    // message arrives.
    pause.audioSource = &music;
    EXPECT_EQ(MessageManager::main().ObserverCount(framework::message_ids::kPauseMusic), 1u);
    MessageManager::main().PostNotification(framework::message_ids::kPauseMusic);
    EXPECT_FALSE(music.IsPlaying());
    MessageManager::main().PostNotification(framework::message_ids::kUnpauseMusic);
    EXPECT_TRUE(music.IsPlaying());
    pause.OnDisable(); // what the frame loop calls when the component is switched off
    EXPECT_EQ(MessageManager::main().ObserverCount(framework::message_ids::kPauseMusic), 0u);
    EXPECT_EQ(MessageManager::main().ObserverCount(framework::message_ids::kUnpauseMusic), 0u);
    MessageManager::main().PostNotification(framework::message_ids::kPauseMusic);
    EXPECT_TRUE(music.IsPlaying());
    pause.OnEnable();
    pause.OnEnable(); // registered once however often it is switched on
    EXPECT_EQ(MessageManager::main().ObserverCount(framework::message_ids::kPauseMusic), 1u);
    platform::DestroyImmediate(node);
    EXPECT_EQ(MessageManager::main().ObserverCount(framework::message_ids::kPauseMusic), 0u);
}

} // namespace
