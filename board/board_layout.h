#pragma once

#include "platform/json.h"
#include "platform/math.h"

#include <array>
#include <vector>

namespace board {

// Where things lie in one orientation.
struct OrientationLayout {
    platform::Vec2 reference{1280, 800}; // canvas reference resolution
    platform::Vec2 card{110, 154};       // card and slot size
    platform::Vec2 apex{0, 260};         // the apex slot
    float columnStep = 118.0f;           // between neighbouring slots of a row
    float rowStep = 72.0f;               // between rows
    platform::Vec2 stock, waste, drawButton, removed;
    platform::Vec2 drawButtonSize{150, 70};
    std::array<platform::Vec2, 7> centerPoints{}; // where each row's clear effect is shown

    // Position of slot `col` of row `row` (row 0 is the apex).
    platform::Vec2 Slot(int row, int col) const {
        return {apex.x + (col - row * 0.5f) * columnStep, apex.y - row * rowStep};
    }
    // The mirror image across the canvas's vertical centre line: the piles and the pyramid change sides.
    // The pyramid moves as a whole, so its cards keep their left-to-right order.
    OrientationLayout Mirrored() const;
    // The layout on a canvas of `canvasSize` units. A portrait canvas taller than the reference (a 9:20 or
    // 9:21 phone, where the width limits the cards' size) spreads the pyramid's rows, so each covered card
    // shows more of itself and the board fills the height; the pyramid and the stock row keep their middle.
    // Any other canvas gets the layout as it is.
    OrientationLayout FittedTo(platform::Vec2 canvasSize) const;
};

// The board's scene values, kept in the content record "board/StageLayout".
struct BoardLayout {
    static constexpr const char* kResource = "board/StageLayout";
    static constexpr int kRows = 7;

    OrientationLayout landscape;
    OrientationLayout portrait;
    std::array<int, kRows> rowBonus{}; // points per row, apex first; every one above 0
    platform::Vec2 childOffset{};
    platform::Vec2 childOffsetOpened{};
    std::array<float, 9> speeds{}; // smoothing times (seconds) in the order of the speed presets
    float arrivalDistance = 5.0f;

    const OrientationLayout& For(bool portraitLayout) const { return portraitLayout ? portrait : landscape; }
    // The layout for one orientation and hand: the record holds the left-handed anchors (the left-hand switch
    // is on by default), the right-handed ones are their mirror image.
    OrientationLayout Placed(bool portraitLayout, bool leftHand) const {
        return leftHand ? For(portraitLayout) : For(portraitLayout).Mirrored();
    }

    // The shared record, loaded on first use ("Asset can't found" when missing).
    static const BoardLayout& Instance();
    // Reads a record; raises "Board layout is not valid: " + the reason for a missing or bad member.
    static BoardLayout Parse(const platform::Json& json);
};

// How far the board's canvas may scale beyond the size at which its reference resolution fits the screen.
inline constexpr float kBoardFitLimit = 1.1f;

inline constexpr const char* kBadBoardLayout = "Board layout is not valid: ";

} // namespace board
