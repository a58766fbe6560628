#include "engine/solitaire.h"

namespace SolitaireEngine {

Solitaire::Solitaire(std::vector<Model::Card> deck, std::vector<Model::ContractCommand> solution)
    : data(std::move(deck)), solutionCommands(std::move(solution)) {}

Solitaire::Solitaire() = default;

bool Solitaire::IsIdInThronOrThronBase(int id) const {
    const IdResult found = data.IdAnalizator(id);
    return found.isInThron || found.isInThronBase;
}

bool Solitaire::IsIdInCommunityOrCommunityBase(int id) const {
    const IdResult found = data.IdAnalizator(id);
    return found.isInCommunity || found.isInCommunityBase;
}

std::vector<IDebugCardInfo> Solitaire::GetAllCards() {
    std::vector<IDebugCardInfo> cards;
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) {
        const auto& element = data.holder[c].element;
        for (std::size_t e = 0; e < element.size(); ++e) {
            const Model::Card& card = element[e];
            IDebugCardInfo info;
            info.id = card.id;
            info.isOpen = card.isOpened;
            info.rank = static_cast<IDebugCardInfo::Rank>(card.rank);
            info.suit = static_cast<IDebugCardInfo::Suit>(card.suit);
            info.zone = ZoneOfContainer(c);
            info.zoneIndex = ZoneIndexOfContainer(c, card.isOpened);
            if (c == Data::DECK_INDEX) {
                // Deck cards count within the face-down or face-up part they belong to, as the board's two
                // deck piles do.
                int index = 0;
                for (std::size_t below = 0; below < e; ++below)
                    if (element[below].isOpened == card.isOpened) ++index;
                info.cardIndexInStack = index;
            } else {
                info.cardIndexInStack = static_cast<int>(e);
            }
            cards.push_back(info);
        }
    }
    return cards;
}

} // namespace SolitaireEngine
