#pragma once

#include "platform/loop.h"
#include "platform/world.h"

#include <gtest/gtest.h>

namespace platform::testing {

// A fresh world on a simulated 60 fps clock for every test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::safeAreaIsFullScreen = true;
        Screen::Resize(800, 600);
        World::Reset();
    }
    void TearDown() override { World::Reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            World::Get().Step(1.0f / 60.0f);
            World::Get().EndOfFrame();
        }
    }
    // A canvas whose scene units are screen pixels (reference = screen size).
    Node& MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        Node& node = World::Get().CreateRoot(name);
        Canvas& canvas = node.Add<Canvas>();
        canvas.referenceResolution = {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
        canvas.sortingOrder = order;
        canvas.Refresh();
        return node;
    }
};

} // namespace platform::testing
