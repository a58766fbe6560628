#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <deque>
#include <string>

namespace framework {

struct AToast {
    std::string msg;
    float time = 0.0f; // seconds on screen
};

// Short messages at the bottom of the screen, one at a time, in the order they were asked for.
class OrvikToast : public platform::Behaviour {
public:
    static inline OrvikToast* instance = nullptr; // the last one created

    platform::Node* backgroundTransform = nullptr;
    platform::Node* messageTransform = nullptr;
    platform::Text* textContainer = nullptr;
    bool isShowing = false;
    std::deque<AToast> queue;

    void Awake() override;
    void OnDestroy() override;

    void ShowMessage(const std::string& msg, float time);
    void TestMessage(const std::string& text) { ShowMessage(text, 3.0f); }
    void Hide();
    void CompleteHiding();

    // The animator's "show" switch: slides the message in (true) or out (false).
    void SetShow(bool show);
    bool Show() const { return show_; }

    // Builds the toast under parent: a rounded bar with the text, off the bottom edge until shown.
    static OrvikToast& Create(platform::Node& parent);
    static OrvikToast& Build(platform::Node& root);
    static constexpr const char* kTemplateName = "OrvikToast";
    static void RegisterTemplate();

private:
    void ShowNext();
    void SetChildrenActive(bool active);
    bool show_ = false;
    platform::ScopedInstance<OrvikToast> instanceView_{instance, this};
};

} // namespace framework
