/*
 * Declares three window components of one shape: pointers to the scene parts they fill, the
 * content waiting to be shown, and Init followed by Build. The buttons are created under buttonsRT
 * and remembered as plain pointers.
 */
#pragma once

#include "platform/scene.h"
#include "platform/sprite.h"
#include "ui/result_button.h"

#include <array>
#include <string>
#include <vector>

namespace ui {

// A title, a message and a row of buttons.
class DialogWindowScreen : public platform::Component {
public:
    // The scene pointers may stay null; the part that belongs to a null one is left out.
    platform::Text* headText = nullptr;
    platform::Text* infoText = nullptr;
    platform::Node* buttonsRT = nullptr;
    std::string headData, infoData;
    std::vector<ResultButtonData> buttonData;
    // The row made by the last Build; Init destroys those still alive and empties the list.
    std::vector<ResultButtonIniter*> buttons;

    void Init(std::string head, std::string info, std::vector<ResultButtonData> models);
    void Build();
};

// One cell: entry i goes to medalImage[i] and monthText[i] of the window.
struct CollectionData {
    platform::SpritePtr medalImage;
    std::string monthText;
};

// Six months with their medals.
class CollectionWindowScreen : public platform::Component {
public:
    platform::Text* headText = nullptr;
    std::array<platform::Image2D*, 6> medalImage{};
    std::array<platform::Text*, 6> monthText{};
    platform::Node* buttonsRT = nullptr;
    std::vector<CollectionData> collectionData;
    std::vector<ResultButtonData> buttonData;
    std::vector<ResultButtonIniter*> buttons;

    void Init(const std::string& head, std::vector<CollectionData> data, std::vector<ResultButtonData> models);
    // Raises "range error." unless there are exactly six months.
    void Build();
};

// A newly earned medal.
class EarnMedalWindowsScreen : public platform::Component {
public:
    platform::Image2D* medalImage = nullptr;
    platform::Text* infoText = nullptr;
    platform::Node* buttonsRT = nullptr;
    std::vector<ResultButtonData> buttonData;
    std::vector<ResultButtonIniter*> buttons;

    // Writes the text and the medal at once and stores just the buttons for Build, so infoText and
    // medalImage must be set before this call.
    void Init(platform::SpritePtr medal, const std::string& info, std::vector<ResultButtonData> models);
    void Build();
};

namespace window_messages {
inline constexpr const char* kRangeError = "range error.";
} // namespace window_messages

} // namespace ui
