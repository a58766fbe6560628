#include "board/dance/dance_scene.h"

#include "board/board_layout.h"
#include "board/card_faces.h"
#include "board/card_item.h"
#include "board/dance/dance_initer.h"
#include "board/dance/dance_manager.h"
#include "platform/world.h"

namespace board {

DanceIniter& BuildDance(platform::Node& boardCanvas) {
    platform::Node& area = boardCanvas.AddChild("DancePlace");
    area.rect.anchorMin = {0, 0};
    area.rect.anchorMax = {1, 1};
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    platform::Vec2 card = BoardLayout::Instance().For(portrait).card;
    // Inset by half a card all round, so cards on the tracks' edges stay whole on screen.
    area.rect.sizeDelta = {-card.x, -card.y};
    auto& manager = area.Add<DanceManager>();
    manager.dancePlace = &area;
    manager.cardSize = card;
    manager.faceOf = [](int id) { return CardFaces::Face(id); };
    manager.BuildCards();
    auto& initer = area.Add<DanceIniter>();
    initer.manager = &manager;
    return initer;
}

void ShowDance(std::function<void()> then) {
    DanceIniter* initer = DanceIniter::instance;
    if (!initer || !initer->manager || !initer->manager->dancePlace) {
        if (then) then();
        return;
    }
    // The board's own cards make way for the dance cards; the next deal lays out fresh ones.
    for (const platform::NodePtr& root : platform::World::Get().Roots())
        for (CardItem* card : root->GetAllInChildren<CardItem>())
            if (!card->isRootCard) card->node().SetActive(false);
    platform::Node* pile = platform::World::Get().FindByName("Removed");
    initer->ShowDance(pile ? *pile : *initer->manager->dancePlace, std::move(then));
}

} // namespace board
