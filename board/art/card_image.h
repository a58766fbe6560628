#pragma once

#include "board/art/image_settings.h"
#include "platform/scene.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace board::art {

// The court-art objects of one face set in the card template: Jack, Queen and King, in that order.
struct CardJQK {
    std::string name;
    std::vector<platform::Node*> cardsObject;
};

// Draws a card's face from its suit and rank with the chosen face set: the blank face, the small and the
// big suit picture with the set's insets, the rank as text or as a picture, and the court art of the set
// for the ranks it lists. Lives on the face object of every card and of preview cards.
class CardImage : public platform::Behaviour {
public:
    platform::Image2D* suitName = nullptr;  // rank picture, used when the set draws ranks with pictures
    platform::Text* numberRank = nullptr;   // rank text
    platform::Image2D* blankCard = nullptr; // the face picture
    platform::Image2D* iconSuit = nullptr;  // small suit picture
    platform::Image2D* suitMain = nullptr;  // big suit picture, stretched inside its area less the insets
    // The index again in the lower corner, turned half round (sets that repeat it).
    platform::Image2D* iconSuitBottom = nullptr;
    platform::Text* numberRankBottom = nullptr;
    platform::Image2D* suitNameBottom = nullptr;
    std::vector<CardJQK> cardJQKs; // one group per face set, same index
    std::vector<std::string> namesSuit{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    bool prevCardItem = false; // a preview card: drawn by its owner, not from a card of its own

    // Suit (0..3) and rank (1..13, -1 on a pile root) of the card this face belongs to; the card sets it.
    std::function<std::pair<int, int>()> ownCard;
    // The record drawn with; the shared ImageSettings when null.
    const ImageSettings* settings = nullptr;

    void Start() override;

    // Draws the face for rank index 0 (Ace) .. 12 (King); a negative rank index leaves the face as it is.
    void SetCard(int suit, int rankIndex);
    // Gives every court-art picture of every group the colour (the dimming of covered cards).
    void VisibleJQK(platform::Color colour);

private:
    const ImageSettings& Settings() const { return settings ? *settings : ImageSettings::Instance(); }
    void ApplyLayout(const FaceLayout& layout, bool pipLayout);
};

// Builds the face parts of a card template under `face` for every face set of the record, and adds the
// face renderer. The face object's own picture becomes an invisible touch area and its first child the
// blank face (the picture that is tinted when a covered card is dimmed). The parts are anchored in
// fractions of the face, so they follow whatever size the card has.
CardImage& BuildCardFace(platform::Node& face, const ImageSettings& settings);

// Places a node on a box of the face design (200 x 280 units from the top-left) by anchors.
void AnchorToFaceBox(platform::Node& node, platform::raster::Box box);

} // namespace board::art
