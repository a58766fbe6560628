/*
 * Fills three kinds of window in two steps: Init takes the content, and Build creates the row of
 * buttons from the stored models. What is not written to the scene in Init waits in the data
 * members until Build, so Init has to come first. Scene pointers that are null are skipped.
 */
#include "ui/dialog_window_screen.h"

#include "platform/error.h"

namespace ui {

namespace {
void DestroyButtons(std::vector<ResultButtonIniter*>& buttons) {
    for (ResultButtonIniter* button : buttons)
        if (button && button->Alive()) platform::DestroyImmediate(button->node());
    buttons.clear();
}
} // namespace

void DialogWindowScreen::Init(std::string head, std::string info, std::vector<ResultButtonData> models) {
    headData = std::move(head);
    infoData = std::move(info);
    buttonData = std::move(models);
    // Build overwrites this list, so the old row has to be destroyed before its pointers are lost.
    DestroyButtons(buttons);
}

void DialogWindowScreen::Build() {
    if (headText) headText->text = headData;
    if (infoText) infoText->text = infoData;
    if (buttonsRT) buttons = BuildButtons(*buttonsRT, buttonData);
}

void CollectionWindowScreen::Init(const std::string& head, std::vector<CollectionData> data,
                                  std::vector<ResultButtonData> models) {
    if (headText) headText->text = head;
    collectionData = std::move(data);
    buttonData = std::move(models);
}

void CollectionWindowScreen::Build() {
    // The loop reads six entries whatever the vector holds, so the size is checked before anything
    // is touched.
    if (collectionData.size() != 6) platform::Raise(window_messages::kRangeError);
    for (size_t i = 0; i < 6; ++i) {
        if (medalImage[i]) medalImage[i]->sprite = collectionData[i].medalImage;
        if (monthText[i]) monthText[i]->text = collectionData[i].monthText;
    }
    if (buttonsRT) buttons = BuildButtons(*buttonsRT, buttonData);
}

void EarnMedalWindowsScreen::Init(platform::SpritePtr medal, const std::string& info,
                                  std::vector<ResultButtonData> models) {
    if (infoText) infoText->text = info;
    if (medalImage) medalImage->sprite = std::move(medal);
    buttonData = std::move(models);
}

void EarnMedalWindowsScreen::Build() {
    if (buttonsRT) buttons = BuildButtons(*buttonsRT, buttonData);
}

} // namespace ui
