/*
 * Checks the picture record the game ships: its lists are filled, its fonts cover the text drawn,
 * contact sheets render and the pictures differ. The fixture's tests read the shared
 * ImageSettings::Instance(), which loads on first use after Reset(), so a log capture or changed
 * content root has to be in place before that call. The last test feeds ImageSettings::Parse a
 * small broken record instead, to pin down what becomes of bad fields.
 */
#include "board/art/card_face.h"
#include "board/art/contact_sheet.h"
#include "board/art/image_settings.h"
#include "platform/content.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/raster/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace board::art {
namespace {

using platform::FontFace;

class ShippedArt : public ::testing::Test {
protected:
    // Dropping the shared record on both sides keeps one test's load, made under its own content
    // root, from reaching the next.
    void SetUp() override { ImageSettings::Reset(); }
    void TearDown() override { ImageSettings::Reset(); }
};

TEST_F(ShippedArt, EveryPictureTheRecordNamesExists) {
    // Started before Instance(), because unknown names are logged while the record is parsed; a
    // later capture would miss them.
    platform::LogCapture log;
    const ImageSettings& s = ImageSettings::Instance();
    EXPECT_FALSE(log.Contains("Unknown picture")) << (log.Lines().empty() ? "" : log.Lines().front());
    // A fatal check, since the last lines of the test index sets 0 to 2.
    ASSERT_GE(s.cardFaceGroups.size(), 3u);
    EXPECT_GE(s.cardbackHiResolurion.size(), 6u);
    EXPECT_GE(s.background.size(), 5u);
    EXPECT_EQ(s.background.size(), s.backgroundPortrait.size());
    EXPECT_EQ(s.cardFacesIcon.size(), s.cardFaceGroups.size());
    EXPECT_EQ(s.medal.size(), 4u);
    EXPECT_EQ(s.buttonSkin.size(), 3u);
    EXPECT_EQ(s.scoreNumbers.size(), 11u);
    EXPECT_TRUE(s.title);
    // True for an empty list as well, so the separate size checks are what catch a list that was
    // not filled.
    auto all = [](const std::vector<platform::SpritePtr>& v) {
        return std::all_of(v.begin(), v.end(), [](const auto& p) { return p != nullptr; });
    };
    EXPECT_TRUE(all(s.background) && all(s.backgroundPortrait) && all(s.cardbackHiResolurion) && all(s.cardFacesIcon) &&
                all(s.medal) && all(s.buttonSkin) && all(s.scoreNumbers));
    for (const auto& g : s.cardFaceGroups) {
        EXPECT_TRUE(g.blankCard) << g.nameGroup;
        EXPECT_EQ(g.suitLarge.size(), 4u) << g.nameGroup;
        EXPECT_TRUE(all(g.suitLarge)) << g.nameGroup;
        EXPECT_EQ(g.offsetSuitLarge.size(), 4u) << g.nameGroup;
        EXPECT_EQ(g.offsetTopBottomSuitLarge.size(), 4u) << g.nameGroup;
        EXPECT_EQ(g.courtArt.size(), 3u) << g.nameGroup;
        EXPECT_TRUE(all(g.courtArt)) << g.nameGroup;
        if (g.useImageTextNumber) {
            EXPECT_EQ(g.numbersBlack.size(), 13u) << g.nameGroup;
            EXPECT_EQ(g.numbersRed.size(), 13u) << g.nameGroup;
            EXPECT_TRUE(all(g.numbersBlack) && all(g.numbersRed)) << g.nameGroup;
        }
    }
    // Our sets: a classic one with text ranks, one that draws ranks with pictures, one in four colours.
    EXPECT_FALSE(s.cardFaceGroups[0].useImageTextNumber);
    EXPECT_TRUE(s.cardFaceGroups[1].useImageTextNumber);
    EXPECT_EQ(s.cardFaceGroups[2].colorSuit.size(), 4u);
}

TEST_F(ShippedArt, EveryRankAndLabelHasARealGlyphInItsFont) {
    const ImageSettings& s = ImageSettings::Instance();
    std::string ranks = "A2345678910JQK";
    for (const auto& g : s.cardFaceGroups) {
        FontFace face = g.font == "Sans"        ? FontFace::Sans
                        : g.font == "Serif"     ? FontFace::Serif
                        : g.font == "SerifBold" ? FontFace::SerifBold
                        : g.font == "Mono"      ? FontFace::Mono
                                                : FontFace::SansBold;
        EXPECT_TRUE(platform::raster::HasGlyphs(face, ranks)) << g.nameGroup;
    }
    // Rank pictures, digits and the title.
    EXPECT_TRUE(platform::raster::HasGlyphs(FontFace::SansBold, ranks + "0123456789+PYRAMID"));
    EXPECT_TRUE(platform::raster::HasGlyphs(FontFace::SerifBold, "Cardelia"));
}

TEST_F(ShippedArt, AContactSheetRendersForEverySet) {
    const ImageSettings& s = ImageSettings::Instance();
    // Created after Instance(), so the check at the end covers messages from rendering, not from
    // loading.
    platform::LogCapture log;
    for (int set = 0; set < static_cast<int>(s.cardFaceGroups.size()); ++set) {
        platform::Image sheet = RenderContactSheet(set, 24);
        ASSERT_FALSE(sheet.Empty()) << set;
        // Every card slot got a face: the middle of each card is not the sheet's own grey.
        for (int card = 0; card < 52; ++card) {
            // Repeats the sheet's layout: 13 columns of cards 24 by 34 with gaps of 4, then half a
            // card to the centre. Card 14 is in column 1, row 1, so x = 4 + 28 + 12 = 44 and y = 4
            // + 38 + 17 = 59.
            int gap = 4, x = gap + (card % 13) * (24 + gap) + 12, y = gap + (card / 13) * (34 + gap) + 17;
            const uint8_t* p = sheet.At(x, y);
            EXPECT_FALSE(p[0] == 0x30 && p[1] == 0x35 && p[2] == 0x3a) << "set " << set << " card " << card;
        }
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ShippedArt, BacksAndTablesAreAllDifferentPictures) {
    const ImageSettings& s = ImageSettings::Instance();
    std::vector<std::vector<uint8_t>> seen;
    // Remembers the pixels even when they repeat. Backs have 40 * 56 = 2240 pixels and tables 48 *
    // 48 = 2304, so a back can't match a table and each group is in effect compared within itself.
    auto distinct = [&](const platform::SpritePtr& sprite, int w, int h) {
        auto pixels = sprite->paint(w, h).rgba;
        bool fresh = std::find(seen.begin(), seen.end(), pixels) == seen.end();
        seen.push_back(std::move(pixels));
        return fresh;
    };
    for (const auto& back : s.cardbackHiResolurion) EXPECT_TRUE(distinct(back, 40, 56)) << back->name;
    // Same size for both versions, so a portrait that merely repeats the landscape one is caught.
    for (size_t i = 0; i < s.background.size(); ++i) {
        EXPECT_TRUE(distinct(s.background[i], 48, 48)) << s.background[i]->name;
        EXPECT_TRUE(distinct(s.backgroundPortrait[i], 48, 48)) << s.backgroundPortrait[i]->name;
    }
}

TEST_F(ShippedArt, AMissingRecordStopsWithTheAssetError) {
    auto root = platform::Content::Root();
    platform::Content::SetRoot(std::filesystem::temp_directory_path() / "cardelia-no-content");
    try {
        ImageSettings::Instance();
        // Records a failure without leaving the test, so the root is still put back below for the
        // tests that follow.
        ADD_FAILURE() << "no error";
    } catch (const platform::GameError& e) {
        EXPECT_STREQ(e.what(), "Asset can't found");
    }
    platform::Content::SetRoot(root);
}

TEST(ImageSettingsParse, ColoursAndMissingFieldsHaveSafeValues) {
    EXPECT_EQ(ParseColor("#ff0000"), platform::Color::Rgb(0xff0000));
    EXPECT_EQ(ParseColor("#00ff0080")->a, 128 / 255.0f);
    for (const char* bad : {"", "ff0000", "#ff00", "#gg0000", "#ff0000f"}) EXPECT_FALSE(ParseColor(bad)) << bad;
    platform::LogCapture log;
    auto s = ImageSettings::Parse(platform::ParseJson(R"({"cardFaceGroups": [{"nameGroup": "x", "blankCard": "nope",
        "offsetSuitLarge": [[1, 2], "bad", [3]], "cardsRankHasIcon": [10, "11"]}], "medal": ["medal/gold", 7]})")
                                      .value());
    ASSERT_EQ(s.cardFaceGroups.size(), 1u);
    const auto& g = s.cardFaceGroups[0];
    EXPECT_EQ(g.blankCard, nullptr);
    EXPECT_TRUE(log.Contains("Unknown picture nope"));
    // Malformed offsets are dropped, not replaced: [1, 2] stays, while "bad" and the one-number
    // [3] go.
    EXPECT_EQ(g.offsetSuitLarge.size(), 1u);
    EXPECT_EQ(g.cardsRankHasIcon, std::vector<int>{10});
    EXPECT_EQ(g.colorRed, (platform::Color{1, 1, 1, 1})); // opaque white unless the record says otherwise
    // Picture lists keep a null for a bad entry, so the others hold their positions: 7 is not a
    // name, yet it takes slot 1.
    ASSERT_EQ(s.medal.size(), 2u);
    EXPECT_TRUE(s.medal[0]);
    EXPECT_FALSE(s.medal[1]);
}

} // namespace
} // namespace board::art
