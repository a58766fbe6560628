#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "platform/sprite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

struct ResultButtonData;
struct ResultTextLineData;
struct CollectionData;

enum class Direction : int32_t { None = 0, FromLeft = 1, FromRight = 2, FromDown = 3, FromUp = 4, Central = 5 };

// Where a window starts its slide (scene units from its resting place).
platform::Vec2 StartOffset(Direction direction);

// One open window.
struct PopUpData {
    platform::NodeRef obj;
    std::string name;
    platform::Vec2 position; // the start offset
    std::function<void()> callback;
    bool counted = false; // opened by an operation that added a back-key entry
};

// The stack of open windows and the slide of the top one.
class PopUpAnimator {
public:
    static constexpr float SPEED = 2.5f; // slide progress per second

    std::vector<PopUpData> window; // oldest first
    int32_t windowsCount = 0;
    bool isAnimating = false;
    bool isForvard = false;
    float animationTime = 0.0f;

    void Show(platform::Node& obj, Direction direction, std::function<void()> callback);
    void CloseLastWindow();
    // One frame of the slide; dt in seconds.
    void Tick(float dt);
    void DestroyTop();
    // Destroys every window at once (their callbacks run), newest first.
    void Clear();
};

// The number of open windows the back key may close; only the length of the list matters.
class BackScreen : public platform::Behaviour {
public:
    static inline BackScreen* instance = nullptr;
    std::vector<int32_t> windows;

    BackScreen() = default;
    ~BackScreen() override = default;
    void OnDestroy() override;
    void Add() { windows.push_back(0); }
    void Remove() {
        if (!windows.empty()) windows.pop_back();
    }
    // Escape is the back key: it leaves the application with no entries, else closes the top window.
    void Update(float dt) override;

private:
    platform::ScopedInstance<BackScreen> instanceView_{instance, this};
};

// Opens every window of the game: builds it from its template under `holder`, keeps it on the stack and
// slides it in and out.
class PopUpManager : public platform::Behaviour {
public:
    static inline PopUpManager* instance = nullptr;
    static PopUpManager* Instance() { return instance; }

    PopUpManager() = default;
    ~PopUpManager() override = default;
    void OnDestroy() override;
    void Update(float dt) override;

    platform::Node* holder = nullptr;
    PopUpAnimator animator;

    // Builds the template under the holder (named like the template) and slides it in; null when the
    // template does not exist.
    platform::Node* Show(const std::string& templateName, Direction direction, std::function<void()> callback);
    void Close();

    void ShowCenter();
    void ShowStats();
    void ShowSettings();
    // The main menu (its own template, beside the record's windows).
    void ShowMenu();
    void ShowCardBack(std::function<void()> callback);
    void ShowCardFace(std::function<void()> callback);
    void ShowPlayBackground(std::function<void()> callback);
    // The help panel with its pages and the review entry.
    void ShowManual();
    void ShowRule();
    void ShowControl();
    void ShowScoring();
    void ShowTips();
    // `onClosed` runs when the calendar window goes, however it is closed.
    void ShowCalendar(std::function<void()> onClosed = {});
    void ShowWin(std::function<void()> callback);
    void ShowResult(const ResultTextLineData* titleData, const std::vector<ResultTextLineData>* listData,
                    bool isAwarded, std::vector<ResultButtonData> buttonData);
    void ShowScroll(const ResultTextLineData* titleData, const std::vector<ResultTextLineData>* listData,
                    bool isAwarded, std::vector<ResultButtonData> buttonData);
    void ShowDialog(const std::string& headData, const std::string& infoData, std::vector<ResultButtonData> buttonData);
    void ShowCollection(const std::string& head, std::vector<CollectionData> collectionData,
                        std::vector<ResultButtonData> buttons);
    void ShowEarnMedal(platform::SpritePtr medalSprite, const std::string& infoText,
                       std::vector<ResultButtonData> buttons);

    bool IsOpen(const std::string& templateName) const;
    // Names of the open windows, oldest first.
    std::vector<std::string> OpenWindowNames() const;
    // The top window's node, or null.
    platform::Node* TopWindow() const;

private:
    // Counted windows add a back-key entry even when they are already open.
    enum class Counted { Yes, No };
    platform::Node* Open(const std::string& templateName, Direction direction, Counted counted,
                         std::function<void()> callback, const std::function<void(platform::Node&)>& init = {});
    platform::ScopedInstance<PopUpManager> instanceView_{instance, this};
};

namespace popup_messages {
inline constexpr const char* kWindowsCount = "windowsCount ";
inline constexpr const char* kOrigin = "origin : ";
inline constexpr const char* kMenuTemplate = "MenuPref";
} // namespace popup_messages

} // namespace ui
