#pragma once

#include "engine/card.h"

namespace SolitaireEngine {

// The answer of an id lookup. `card` is a snapshot of the card as it lay when looked up; changes to the
// model go through `Data`, which finds the card again by `conteinerIndex` and `elementIndex`.
struct IdResult {
    int id = -1;
    bool isFind = false;
    bool isBase = false;
    bool isInThronBase = false;
    bool isInCommunityBase = false;
    bool isCard = false;
    bool isInDeck = false;
    bool isInThron = false;
    bool isInCommunity = false;
    Model::Card card{-1, -1, -1};
    int conteinerIndex = -1;
    int elementIndex = -1;
    bool isFirst = false;
    bool isLast = false;
    int parentId = -1;
};

} // namespace SolitaireEngine
