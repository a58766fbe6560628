/*
 * Builds the game scene in code and registers it under the name "Stage". Build creates the node
 * tree from the back to the front, adds the components and ties them together by pointers, both
 * directly and through one shared StageContext that later pieces look up. Order matters in two
 * ways: later siblings draw over earlier ones, and the managers and the HUD come last because they
 * work on a board that is already wired. RegisterStageScene hooks up the art choices, the scene
 * and the script commands; SettleStage then steps the loop until the first deal has landed.
 */
#include "board/stage_scene.h"

#include "board/art/card_face.h"
#include "board/board_layout.h"
#include "board/card_faces.h"
#include "board/card_items_builder.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "board/clear_row.h"
#include "board/draw_button.h"
#include "board/hud_stand_in.h"
#include "board/smooth_movement_manager.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_script_local.h"
#include "board/stage_view.h"
#include "platform/loop.h"
#include "platform/particles.h"
#include "platform/world.h"
#include "session/command_list_updater.h"
#include "session/debug_game.h"
#include "session/game_flow_dispatcher.h"
#include "session/stage_context.h"
#include "session/stage_manager.h"
#include "session/winnable_watch.h"
#include "storage/game_settings.h"
#include "storage/stats_settings.h"

namespace board {
namespace {

using platform::Node;
using platform::Vec2;

// Taps on the bare table.
class TableTouch : public platform::Behaviour, public platform::PointerHandler {
public:
    void OnPointerDown(Vec2) override {
        // The board is looked up at the moment of the tap, so a tap with no board present does
        // nothing.
        if (auto* board = SolitaireStageViewHelperClass::instance) board->pressByVoid();
    }
};

// Makes the fixed root of a pile: a CardItem flagged as root, which marks the place and is not
// itself a playing card. The optional outline gives an empty pile a faint frame.
CardItem& AddRoot(Node& parent, const char* name, bool outline) {
    Node& n = parent.AddChild(name);
    if (outline) {
        auto& image = n.Add<platform::Image2D>();
        image.sprite = CardFaces::Rounded("pile/outline", 0x2a7a52, 0x8fd1ae, 0.07f);
        image.color = {1, 1, 1, 0.45f};
        // The frame is decoration, so hit tests must pass through it.
        image.raycastTarget = false;
    }
    CardItem& root = n.Add<CardItem>();
    root.isRootCard = true;
    return root;
}

// Pointers are filled in after each Add returns, so code that a component runs during Add must not
// count on its context or neighbours yet.
void Build(platform::World& world, StageOptions options) {
    const BoardLayout& layout = BoardLayout::Instance();
    // Orientation is read once, here. The canvas reference and the card size below both follow
    // from it, so they belong to the same layout.
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    const OrientationLayout& o = layout.For(portrait);

    // Statistics first: they load before anything can count.
    Node& managers = world.CreateRoot("StageManager");
    managers.Add<storage::StatsSettings>();
    // The scene's collaborators: one context, filled in as the pieces are made and handed to each of them.
    session::StageContext& context = managers.Add<session::StageScene>().context;

    Node& canvasNode = world.CreateRoot("StageCanvas");
    platform::Canvas& canvas = canvasNode.Add<platform::Canvas>();
    canvas.referenceResolution = o.reference;
    canvas.match = 0.5f;
    // The reference leaves a margin round the board of about a tenth; beyond that the board shrinks to fit,
    // so 21:9 windows and tall phones keep the pyramid whole between the HUD's bars.
    canvas.fitLimit = kBoardFitLimit;

    Node& table = canvasNode.AddChild("Table");
    // Anchors from 0 to 1 with a zero sizeDelta stretch a node over its whole parent; the labels
    // below use the same setting.
    table.rect.anchorMin = {0, 0};
    table.rect.anchorMax = {1, 1};
    table.rect.sizeDelta = {0, 0};
    table.Add<platform::Image2D>().color = platform::Color::Rgb(0x1f6b45);
    table.Add<TableTouch>();

    Node& boardNode = canvasNode.AddChild("Board");
    boardNode.rect.sizeDelta = {0, 0};
    auto& movement = boardNode.Add<SmoothMovementManager>();
    movement.SetSpeeds(layout.speeds);
    movement.distMove = layout.arrivalDistance;
    auto& board = boardNode.Add<SolitaireStageViewHelperClass>();
    auto& view = boardNode.Add<StageView>();
    auto& clearRow = boardNode.Add<ClearRow>();
    // The board and its view point at each other, while the mover and the row effect are reached
    // through the board. They share one node, so they come and go together.
    view.board = &board;
    board.stageView = &view;
    board.movementManager = &movement;
    board.clearRow = &clearRow;
    board.bg = &table;
    board.context = &context;
    context.board = &board;
    board.originCard = MakeCardTemplate(o.card, layout.childOffset, layout.childOffsetOpened);

    // The pyramid: rows from the apex down, so lower rows draw over the rows they cover.
    Node& pyramid = boardNode.AddChild("Pyramid");
    pyramid.rect.sizeDelta = {0, 0};
    // A triangle in a square array: row r fills places 0 to r, and the rest stay null. The fixed
    // size of 7 must not be smaller than kRows, or the loops below run past the end.
    std::array<std::array<CardItem*, 7>, 7> slots{};
    for (int r = 0; r < BoardLayout::kRows; ++r)
        for (int p = 0; p <= r; ++p) {
            CardItem& slot = AddRoot(pyramid, "Slot", false);
            slot.isHighLight = true;
            slot.debugZoneIndex = r;
            slot.node().name = "Slot " + std::to_string(r) + "." + std::to_string(p);
            slots[r][p] = &slot;
        }
    board.cardRowClearInfos.resize(BoardLayout::kRows);
    for (int r = 0; r < BoardLayout::kRows; ++r) {
        board.cardRowClearInfos[r].scoreClear = layout.rowBonus[r];
        for (int p = 0; p <= r; ++p) {
            // A slot is covered by the two below it, at the same place and one to the right: slot
            // 2.1 is blocked by 3.1 and 3.2. The base row has nothing below it and keeps its
            // default blockers.
            if (r + 1 < BoardLayout::kRows) {
                slots[r][p]->blockCardA = slots[r + 1][p];
                slots[r][p]->blockCardB = slots[r + 1][p + 1];
            }
            board.cardRowClearInfos[r].tableus.push_back(slots[r][p]);
        }
    }
    // Deal order: the base row first, left to right, up to the apex.
    for (int r = BoardLayout::kRows - 1; r >= 0; --r)
        for (int p = 0; p <= r; ++p) {
            // Both lists grow together, so one index names the same slot in each, and StateLine
            // relies on that. With seven rows, index 0 is slot 6.0, index 7 is slot 5.0 and index
            // 27 is the apex, 0.0.
            board.tableuStacks.push_back(slots[r][p]);
            board.slotPlaces.push_back({r, p});
        }
    // Starts at the base row, which has the highest index.
    board.indexClearRow = BoardLayout::kRows - 1;

    Node& deckNode = boardNode.AddChild("Deck");
    auto& deck = deckNode.Add<CardItemsDeck>();
    CardItem& stock = AddRoot(deckNode, "Stock", true);
    stock.isDeck = true;
    stock.debugZoneIndex = 0;
    CardItem& opened = AddRoot(deckNode, "DeckOpened", false);
    opened.isDeck = true;
    opened.debugZoneIndex = 1;
    opened.node().rect.anchoredPosition = {0, 10000}; // never used by the pyramid
    // The same stock root serves as the deck's hidden container here and as the board's
    // stockFromCard below, so both work on one pile. Giving them different roots would split the
    // stock.
    deck.deckHiddenContainer = &stock;
    deck.deckOpenedContainer = &opened;
    board.deckContainer = &deck;
    board.stockFromCard = &stock;
    view.deck = &deck;

    // The recycle badge sits on the stock's corner, above its cards.
    Node& badge = deckNode.AddChild("StockRuns");
    badge.rect.anchorMin = badge.rect.anchorMax = {1, 1};
    badge.rect.anchoredPosition = {-6, -6};
    badge.rect.sizeDelta = {44, 44};
    auto& badgeImage = badge.Add<platform::Image2D>();
    // Lets a tap on the badge reach the stock beneath it.
    badgeImage.raycastTarget = false;
    badgeImage.enabled = false; // shown by its first refresh, with its picture, not as a blank square before
    Node& badgeLabel = badge.AddChild("Value");
    badgeLabel.rect.anchorMin = {0, 0};
    badgeLabel.rect.anchorMax = {1, 1};
    badgeLabel.rect.sizeDelta = {0, 0};
    auto& badgeText = badgeLabel.Add<platform::Text>();
    badgeText.fontSize = 26;
    badgeText.bold = true;
    // The component lives on the stock's node but drives the picture and text of the badge, which
    // is why both are handed to it.
    auto& runs = stock.node().Add<CardStockRuns>();
    runs.bkg = &badgeImage;
    runs.numberStockRun = &badgeText;
    runs.move = CardFaces::Circle("badge/move", 0x2f80ed);
    runs.locked = CardStockRuns::LockedPicture();
    board.stockRunCard = &runs;

    CardItem& waste = AddRoot(boardNode, "Waste", true);
    waste.isDeck = true;
    waste.debugZoneIndex = 1;
    board.stockToCard = &waste;
    // Removed cards gather under this root. It has no outline because it is not a pile the player
    // should see as an empty place.
    CardItem& removed = AddRoot(boardNode, "Removed", false);
    removed.isFoundation = true;
    board.cardItemCotainer = &removed;

    Node& drawButton = boardNode.AddChild("DrawButton");
    drawButton.Add<platform::Image2D>().sprite = CardFaces::Rounded("button/draw", 0x2f80ed, 0xffffff, 0.3f);
    auto& push = drawButton.Add<PushButton>();
    // Captures nothing and finds the board when pressed, so the handler holds no pointer that
    // could outlive the scene.
    push.onClick = [] {
        if (auto* b = SolitaireStageViewHelperClass::instance) b->OnPressMoveCard();
    };
    Node& drawLabel = drawButton.AddChild("Label");
    drawLabel.rect.anchorMin = {0, 0};
    drawLabel.rect.anchorMax = {1, 1};
    drawLabel.rect.sizeDelta = {0, 0};
    auto& drawText = drawLabel.Add<platform::Text>();
    drawText.text = "Draw";
    drawText.fontSize = 32;
    drawText.bold = true;
    drawText.color = platform::Color::Rgb(0xffffff);
    Node& glow = drawButton.AddChild("Glow");
    glow.rect.anchorMin = {0, 0};
    glow.rect.anchorMax = {1, 1};
    // On a stretched node sizeDelta adds to the parent's size, so the ring is 28 units wider and
    // taller than the button.
    glow.rect.sizeDelta = {28, 28};
    auto& glowImage = glow.Add<platform::Image2D>();
    // A ring of light round the button: its label stays readable at the brightest moment of the blink.
    glowImage.sprite = CardFaces::Halo("button/glow", 0xffd54a, 0.4f, 0.22f);
    glowImage.raycastTarget = false;
    auto& blink = glow.Add<BlinkEffect>();
    // Hidden at first; the board receives its blink component as hintEffect.
    glow.SetActive(false);
    board.buttonDrawCard = &drawButton;
    board.hintEffect = &blink;

    // Created after Board, so whatever is placed under it draws over the piles.
    Node& stack = canvasNode.AddChild("Stack");
    stack.tag = "Stack";
    stack.rect.sizeDelta = {0, 0};

    // The row-clear effect: burst, growing picture and the "+N" digits.
    Node& burst = canvasNode.AddChild("ClearRowBurst");
    clearRow.effect_ClearRow = &burst.Add<platform::ParticleBurst>();
    Node& picture = canvasNode.AddChild("ClearRowPicture");
    picture.rect.sizeDelta = {420, 120};
    auto& pictureImage = picture.Add<platform::Image2D>();
    pictureImage.sprite = CardFaces::Rounded("effect/row", 0xffd54a, 0xfff4d6, 0.5f);
    pictureImage.color = {1, 1, 1, 0.85f};
    pictureImage.raycastTarget = false;
    Node& rowText = picture.AddChild("Text");
    rowText.rect.anchorMin = {0, 0};
    rowText.rect.anchorMax = {1, 1};
    rowText.rect.sizeDelta = {0, 0};
    auto& rowLabel = rowText.Add<platform::Text>();
    rowLabel.text = "Row clear!";
    rowLabel.fontSize = 54;
    rowLabel.bold = true;
    rowLabel.color = platform::Color::Rgb(0x6b3d00);
    // The picture and the score below start inactive, and clearRow holds the pointers to bring
    // them up.
    picture.SetActive(false);
    clearRow.rectClearRow = &picture;
    Node& score = canvasNode.AddChild("ScoreClearRow");
    score.rect.sizeDelta = {300, 90};
    auto& digits = score.Add<ScoreClearRow>();
    for (int i = 0; i < 5; ++i) {
        Node& slot = score.AddChild("Digit");
        // Five slots centred on the middle one: i = 0 to 4 gives x = -112, -56, 0, 56 and 112.
        // Each is 54 wide, which leaves a gap of 2 units.
        slot.rect.anchoredPosition = {(i - 2) * 56.0f, 0};
        slot.rect.sizeDelta = {54, 80};
        slot.Add<platform::Image2D>().raycastTarget = false;
        // Each slot carries both a picture and a text, so a digit can still be written when there
        // are no digit pictures.
        auto& fallback = slot.Add<platform::Text>();
        fallback.fontSize = 70;
        fallback.bold = true;
        fallback.color = platform::Color::Rgb(0xffd54a);
        slot.SetActive(false);
        digits.images.push_back(&slot);
    }
    // The bound is inclusive: eleven entries, 0 to 10, so the index into the list equals the
    // number passed to Digit.
    for (int i = 0; i <= 10; ++i) digits.numbers.push_back(CardFaces::Digit(i));
    // The first picture decides for the whole set: if it is missing the list is emptied, so an
    // empty list, not a row of nulls, means there are no pictures.
    if (!digits.numbers[0]) digits.numbers.clear();
    score.SetActive(false);
    clearRow.scoreClearRow = &digits;

    if (!options.buildHud) {
        HudStandIn& hud = HudStandIn::Build(canvasNode);
        hud.context = &context;
        context.hud = &hud;
    }

    auto& stage = managers.Add<session::StageManager>();
    managers.Add<session::WinnableWatch>();
    stage.context = &context;
    context.stage = &stage;
    auto& dispatcher = managers.Add<session::GameFlowDispatcher>();
    dispatcher.stageManager = &stage;
    context.flow = &dispatcher;
    context.commandUpdater = &managers.Add<ManagerUtils::CommandListUpdater>();
    // Without crossCheck the context's debug pointer keeps its default, so users of it must allow
    // for its absence.
    if (options.crossCheck) context.debug = &managers.Add<session::DebugGame>();
    // The HUD's builder finds the context through session::StageScene::Find and adds the HUD to it.
    if (options.buildHud) options.buildHud(world);
}

} // namespace

// Call this before the scene is loaded: it only stores callbacks, and nothing is built until the
// world runs the scene's function.
void RegisterStageScene(StageOptions options) {
    // The art follows the player's choices in the settings record.
    art::ArtChoice::faceSet = [] { return storage::GameSettings::Instance().visualCardFacesSet; };
    art::ArtChoice::cardBack = [] { return storage::GameSettings::Instance().visualCardBacksSet; };
    art::ArtChoice::background = [] { return storage::GameSettings::Instance().visualPlayBackgroundSet; };
    // The options are copied into the function, so they stay valid after this call returns and
    // serve each load of the scene.
    platform::World::RegisterScene("Stage", [options](platform::World& world) { Build(world, options); });
    SetStateExtension(options.extraState);
    RegisterStageScriptCommands();
}

bool SettleStage(platform::Loop& loop) {
    // 30 * 60 is 1800 frames, which makes 30 seconds at 60 frames per second. The test comes
    // before the frame, so a table already at rest costs no frame.
    for (int i = 0; i < 30 * 60; ++i) {
        // Both instances are read again on each pass, because the scene may come up during one of
        // these frames.
        auto* board = SolitaireStageViewHelperClass::instance;
        auto* stage = session::StageManager::instance;
        if (board && stage && !stage->IsDealPending() && board->IsDealt()) return true;
        loop.Frame(platform::Loop::kFrameSeconds);
    }
    // False means that time ran out, so the caller must not assume that cards are on the table.
    return false;
}

} // namespace board
