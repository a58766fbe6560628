#include "board/art/back_ground.h"

#include "board/art/card_face.h"
#include "platform/log.h"

namespace board::art {

void BackGround::Start() {
    if (useSingleton) instanceView_.emplace(instance, this);
    isVertical = ArtChoice::Portrait();
    SetBackGround(ArtChoice::Background());
}

void BackGround::Update(float) {
    if (useUpdate || ArtChoice::Portrait() != isVertical) SetBackGround(ArtChoice::Background());
}

void BackGround::OnDestroy() {
    if (instanceView_) instanceView_->Release();
}

void BackGround::SetBackGround(int index) {
    const ImageSettings& s = settings ? *settings : ImageSettings::Instance();
    // A stored choice beyond the backgrounds this content has (content with more of them wrote it) falls
    // back to the first one, title included, rather than leaving the table without a picture.
    int count = static_cast<int>(std::min(s.background.size(), s.backgroundPortrait.size()));
    if (index < 0 || index >= count) {
        platform::Log::Warning("Background " + std::to_string(index) + " is not in the image settings; using 0");
        index = 0;
    }
    if (auto title = titleInBackGround.lock()) title->SetActive(index == 0);
    isVertical = ArtChoice::Portrait();
    platform::Image2D* image = node().image();
    if (!image) image = &node().Add<platform::Image2D>();
    if (count == 0) return;
    image->sprite = isVertical ? s.backgroundPortrait[index] : s.background[index];
}

} // namespace board::art
