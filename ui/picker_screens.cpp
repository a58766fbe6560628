/*
 * Lets the player choose a card back, a card face or a table picture from a grid. PickerScreen
 * does the shared work: Start spawns one entry per picture, and a click moves the mark, writes the
 * index to the setting and calls AfterSelection. The subclasses supply the picture list and a
 * reference to the setting it controls. The window builder must set parentConteinerRT before Start
 * runs, since without it no entries are made.
 */
#include "ui/picker_screens.h"

#include "board/art/image_settings.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/raster/canvas.h"
#include "platform/templates.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "ui/settings_screen.h"
#include "ui/ui_kit.h"
#include "ui/window_parts.h"

#include <algorithm>

namespace ui {

using platform::Node;
using platform::Vec2;

namespace {
storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }
const board::art::ImageSettings& Art() { return board::art::ImageSettings::Instance(); }

constexpr int kColumns = 3;
constexpr float kEntryGap = 40.0f;
constexpr float kTop = 150.0f;    // room for the title
constexpr float kBottom = 190.0f; // room for the back button
} // namespace

void PanelControl::ShowMarks(bool shown) {
    if (checkMarkPanelObj) checkMarkPanelObj->SetActive(shown);
    if (checkMarkObj) checkMarkObj->SetActive(shown);
}

// Brings the stored index into the range of the spawned entries, so a result of 0 or more can be
// used as an index into panelControl. It counts entries, not pictures, and so is meaningful only
// after SpawnPanels; callers treat a negative result as nothing to mark.
int PickerScreen::Current() const {
    return ClampPictureIndex(Setting(), static_cast<int>(panelControl.size()), What());
}

void PickerScreen::Start() {
    // The entries must exist before Current is asked, because it clamps to their number.
    SpawnPanels(Pictures());
    // A stored choice past the list stands for the last entry from now on, so the mark and the table agree.
    if (int current = Current(); current >= 0 && current != Setting()) {
        // With five entries, a stored 7 becomes 4. AfterSelection follows so that the rest of the
        // game takes up the corrected value as well.
        Setting() = current;
        AfterSelection();
    }
}

// Rebuilds the grid from scratch: removes the old entries, lays out the new ones in rows of up to
// three, fits the panel around them and marks the current choice.
void PickerScreen::SpawnPanels(const std::vector<platform::SpritePtr>& pictures) {
    for (PanelControl* entry : panelControl)
        if (entry && entry->Alive()) platform::DestroyImmediate(entry->node());
    panelControl.clear();
    if (!parentConteinerRT) return;
    Vec2 size = EntrySize();
    int count = static_cast<int>(pictures.size());
    // Two pictures give two columns. The lower bound of 1 keeps an empty list from causing a
    // division by zero in the next line.
    int columns = std::min(kColumns, std::max(1, count));
    // Division rounded up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + columns - 1) / columns;
    float areaW = static_cast<float>(columns) * size.x + static_cast<float>(columns - 1) * kEntryGap;
    float areaH = static_cast<float>(rows) * size.y + static_cast<float>(std::max(0, rows - 1)) * kEntryGap;
    parentConteinerRT->rect.sizeDelta = {areaW, areaH};
    for (int i = 0; i < count; ++i) {
        Node* entry = platform::Templates::Instantiate(kEntryTemplate, *parentConteinerRT);
        if (!entry) break;
        const platform::SpritePtr& picture = pictures[static_cast<size_t>(i)];
        entry->name = picture ? picture->name : "Picture" + std::to_string(i);
        entry->rect.scale = {1, 1};
        entry->rect.sizeDelta = size;
        int column = i % columns, row = i / columns;
        // The last row is centred when it is short.
        int inRow = std::min(columns, count - row * columns);
        // For 7 pictures of width 250, the last row holds one entry, so rowW is 250 and x becomes
        // -125 + 125 = 0, the middle. A full row is 830 wide, and its entries sit at -290, 0 and
        // 290.
        float rowW = static_cast<float>(inRow) * size.x + static_cast<float>(inRow - 1) * kEntryGap;
        entry->rect.anchorMin = entry->rect.anchorMax = {0.5f, 1.0f};
        entry->rect.pivot = {0.5f, 1.0f};
        entry->rect.anchoredPosition = {-rowW * 0.5f + size.x * 0.5f +
                                            static_cast<float>(column) * (size.x + kEntryGap),
                                        -static_cast<float>(row) * (size.y + kEntryGap)};
        auto* control = entry->Get<PanelControl>();
        if (!control) continue;
        if (control->buttonImage) control->buttonImage->sprite = picture;
        if (control->button) {
            // The index in the name sets the buttons apart, as they all come from one template.
            control->button->name = "entry." + std::to_string(i);
            // The handler keeps a reference to the window instead of this screen, and finds the
            // screen by its base class, so the same code serves each picker.
            platform::NodeRef self = node().Ref();
            if (auto* press = control->button->Get<Button>())
                press->onClick = [self, i] {
                    if (auto window = self.lock())
                        if (auto* picker = window->Get<PickerScreen>()) picker->GeneralClick(i);
                };
        }
        // The marks start hidden; the one for the current choice is shown after the loop, once
        // panelControl is filled.
        control->ShowMarks(false);
        panelControl.push_back(control);
    }
    // The panel fits its entries.
    if (Node* panel = parentConteinerRT->parent()) {
        // For an area of 830 by 830 the panel becomes 950 wide and 150 + 830 + 190 = 1170 high.
        // The minimum of 760 holds for narrow grids.
        panel->rect.sizeDelta = {std::max(760.0f, areaW + 120.0f), kTop + areaH + kBottom};
        if (Node* title = panel->Find("Title")) title->rect.sizeDelta.x = panel->rect.sizeDelta.x - 80.0f;
    }
    if (int current = Current(); current >= 0) panelControl[static_cast<size_t>(current)]->ShowMarks(true);
}

void PickerScreen::GeneralClick(int index) {
    if (index < 0 || index >= static_cast<int>(panelControl.size())) return;
    PlayUpIfSoundOn();
    // The old mark is cleared before the setting is written, because Current reads the setting and
    // would afterwards name the new entry. Clicking the chosen entry again hides and shows the
    // same mark.
    if (int current = Current(); current >= 0) panelControl[static_cast<size_t>(current)]->ShowMarks(false);
    panelControl[static_cast<size_t>(index)]->ShowMarks(true);
    Setting() = index;
    AfterSelection();
}

void PickerScreen::OnBack() { parts::CloseTop(); }

const std::vector<platform::SpritePtr>& CardBackScreen::Pictures() const { return Art().cardbackHiResolurion; }
int32_t& CardBackScreen::Setting() const { return Settings().visualCardBacksSet; }

const std::vector<platform::SpritePtr>& CardFaceScreen::Pictures() const { return Art().cardFacesIcon; }
int32_t& CardFaceScreen::Setting() const { return Settings().visualCardFacesSet; }
void CardFaceScreen::AfterSelection() {
    // Cards already on the table take the new face at once; with no board, just the setting
    // changes.
    if (auto* board = board::SolitaireStageViewHelperClass::instance) board->ChangeCardFace();
}

const std::vector<platform::SpritePtr>& PlayBackgroundScreen::Pictures() const { return Art().background; }
int32_t& PlayBackgroundScreen::Setting() const { return Settings().visualPlayBackgroundSet; }

// --- templates ---

namespace {

platform::SpritePtr MarkFrame() {
    // The sprite is created on the first call and shared by the entries. The inset of 5 is more
    // than half the stroke width of 8, so the line is not cut off at the image edge.
    static platform::SpritePtr sprite = platform::Sprite::Make("ui/pick-frame", [](int w, int h) {
        platform::Image image(w, h);
        platform::raster::Canvas c(image);
        float m = 5.0f;
        platform::raster::Box box{m, m, w - 2 * m, h - 2 * m};
        c.Stroke(platform::raster::Path().AddRoundedRect(box, std::min(box.w, box.h) * 0.08f), {.width = 8.0f},
                 platform::raster::Paint::Solid(parts::kGold));
        return image;
    });
    return sprite;
}

platform::SpritePtr CheckDisc() {
    static platform::SpritePtr sprite = platform::Sprite::Make(
        "ui/check",
        [](int w, int h) {
            platform::Image image(w, h);
            platform::raster::Canvas c(image);
            // Sizes follow the shorter side. The tick is placed from s alone while the disc is
            // centred from w and h, so the two line up on a square image such as the 70 by 70
            // mark.
            float s = static_cast<float>(std::min(w, h));
            Vec2 centre{w * 0.5f, h * 0.5f};
            c.Fill(platform::raster::Path().AddCircle(centre, s * 0.46f), platform::raster::Paint::Solid(parts::kGold));
            platform::raster::Path tick;
            tick.MoveTo({s * 0.27f, s * 0.52f}).LineTo({s * 0.44f, s * 0.69f}).LineTo({s * 0.74f, s * 0.34f});
            c.Stroke(tick, {.width = s * 0.11f}, platform::raster::Paint::Solid(platform::Color::Rgb(0x173350)));
            return image;
        },
        1.0f);
    return sprite;
}

// Builds one grid entry and stores its parts in PanelControl, so SpawnPanels can fill them without
// searching by name. The size set here is provisional, as SpawnPanels replaces it.
void EntryTemplate(Node& root) {
    root.rect.sizeDelta = {250, 250};
    auto& control = root.Add<PanelControl>();
    Node& button = root.AddChild("Button");
    kit::Stretch(button);
    auto& picture = button.Add<platform::Image2D>();
    picture.preserveAspect = true;
    auto& press = button.Add<Button>();
    (void)press;
    Node& frame = root.AddChild("CheckMarkPanel");
    kit::Stretch(frame);
    // On a stretched rect this is added to the parent's size, so the frame stands out around the
    // picture. It has to follow Stretch.
    frame.rect.sizeDelta = {20, 20};
    auto& frameImage = frame.Add<platform::Image2D>();
    frameImage.sprite = MarkFrame();
    // Frame and check mark lie over the button, so neither is a raycast target and clicks still
    // reach it.
    frameImage.raycastTarget = false;
    Node& check = root.AddChild("CheckMark");
    kit::Place(check, {1.0f, 0.0f}, {14, -14}, {70, 70});
    auto& checkImage = check.Add<platform::Image2D>();
    checkImage.sprite = CheckDisc();
    checkImage.raycastTarget = false;
    control.checkMarkPanelObj = &frame;
    control.checkMarkObj = &check;
    control.buttonImage = &picture;
    control.button = &button;
}

template <typename Screen> platform::Templates::Builder PickerWindow(std::string title, std::string owner) {
    return [title, owner](Node& root) {
        Node& panel = parts::WindowPanel(root, {900, 1000}, title);
        auto& screen = root.Add<Screen>();
        root.Add<parts::PressTargets>().owner = owner;
        // The area must be a direct child of the panel: SpawnPanels takes its parent to be the
        // panel and resizes that.
        Node& area = panel.AddChild("Entries");
        area.rect.anchorMin = area.rect.anchorMax = {0.5f, 1.0f};
        area.rect.pivot = {0.5f, 1.0f};
        area.rect.anchoredPosition = {0, -kTop};
        screen.parentConteinerRT = &area;
        platform::NodeRef self = root.Ref();
        Node& back = parts::AddButton(
            panel, {.name = "back", .caption = "Back", .size = {300, 110}, .skin = 1, .onClick = [self] {
                        if (auto window = self.lock())
                            if (auto* picker = window->Get<PickerScreen>()) picker->OnBack();
                    }});
        back.rect.anchorMin = back.rect.anchorMax = {0.5f, 0.0f};
        back.rect.pivot = {0.5f, 0.0f};
        back.rect.anchoredPosition = {0, 50};
    };
}

} // namespace

void RegisterPickerTemplates() {
    // Every picker creates its entries from this template, so it is registered whatever the window
    // names are.
    platform::Templates::Register(PickerScreen::kEntryTemplate, EntryTemplate);
    const storage::WindowSettings& w = storage::WindowSettings::Instance();
    // A picker whose window name is empty is left out.
    if (!w.CardBackPref.empty())
        platform::Templates::Register(w.CardBackPref, PickerWindow<CardBackScreen>("CARD BACKS", "CardBackScreen"));
    if (!w.CardFacePref.empty())
        platform::Templates::Register(w.CardFacePref, PickerWindow<CardFaceScreen>("CARD FACES", "CardFaceScreen"));
    if (!w.PlayBackgroundPref.empty())
        platform::Templates::Register(w.PlayBackgroundPref,
                                      PickerWindow<PlayBackgroundScreen>("TABLES", "PlayBackgroundScreen"));
}

} // namespace ui
