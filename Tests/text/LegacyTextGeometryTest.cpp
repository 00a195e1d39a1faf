// The legacy text object's geometry: the current page's quads per texture page, the pen of spaces
// and of other pages' glyphs, the skew, the bounds and the background frame; the glyph draw plan
// and its slices; the virtual screen and the confine step.

#include "TextTestSupport.h"
#include "playback/PlaybackController.h"
#include "support/F10Font.h"
#include "text/LegacyText.h"
#include "text/LegacyTextGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LegacyTextFlags;

// F10 with `pages` texture pages; the letters "bdf" sit on the last one.
Handle<Font> PagedFont(const char* name, int32_t pages)
{
    std::unique_ptr<Font> font = MakeF10Font();
    while (font->mTexturePages.GetSize() < pages)
        font->mTexturePages.AddDefault();
    for (uint32_t code : {'b', 'd', 'f'})
        font->mGlyphInfo[code] = F10Glyph(code, pages - 1);
    font->BuildGlyphTable();
    return CacheFont(std::move(font), name);
}

struct LegacyGeometryTest : ::testing::Test
{
    RenderObject_Text text;
    void SetUp() override
    {
        text.mhFont = F10();
        text.mLayout.mFlags = kLeft;
        text.mLayout.mMaxLines = 0;
    }
    void Build(const char* string) { text.BuildGeometry(1, String(string)); }
};

TEST_F(LegacyGeometryTest, EveryDrawnCharacterButTheSpaceGetsAQuadAtThePen)
{
    Build("ab d");
    EXPECT_FALSE(text.mLayout.mbLayoutDirty);
    EXPECT_EQ(text.mLayoutFrame, 1);
    EXPECT_EQ(text.mGlyphVertexCount, 16);
    EXPECT_EQ(text.mLayout.mGlyphPages, (std::vector<int32_t>{0, 0, -1, 0}));
    EXPECT_EQ(text.mPageIndexEnds[0], 18);
    EXPECT_EQ(text.mPageIndexEnds[3], 18);
    // One line, middle: its box from y = -10 (half the block offset) to 10.
    const RenderObject_Text::GlyphVertex& a = text.mGlyphVertices[0];
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 10.0f);
    EXPECT_EQ(a.u, F10Rect('a').left);
    EXPECT_EQ(a.v, F10Rect('a').top);
    const RenderObject_Text::GlyphVertex& aBottomRight = text.mGlyphVertices[2];
    EXPECT_EQ(aBottomRight.x, 10.0f);
    EXPECT_EQ(aBottomRight.y, -10.0f);
    EXPECT_EQ(aBottomRight.u, F10Rect('a').right);
    EXPECT_EQ(aBottomRight.v, F10Rect('a').bottom);
    // The third quad is "d", after the space's advance.
    EXPECT_EQ(text.mGlyphVertices[8].x, 30.0f);
    EXPECT_EQ(text.mGlyphVertices[8].u, F10Rect('d').left);
    EXPECT_EQ(text.mBounds[0], 0.0f);
    EXPECT_EQ(text.mBounds[1], -10.0f);
    EXPECT_EQ(text.mBounds[2], 40.0f);
    EXPECT_EQ(text.mBounds[3], 10.0f);
    EXPECT_FALSE(text.mbHasFrame);
}

TEST_F(LegacyGeometryTest, TheSkewSlantsTheQuadAndLinesStepDown)
{
    text.mSkew = 2.0f;
    text.mLayout.mLeading = 1.5f;
    text.mLayout.mFlags = kLeft | kTop;
    Build("a\nb");
    EXPECT_EQ(text.mGlyphVertices[0].x, 2.0f);
    EXPECT_EQ(text.mGlyphVertices[1].x, -2.0f);
    EXPECT_EQ(text.mGlyphVertices[2].x, 8.0f);
    EXPECT_EQ(text.mGlyphVertices[3].x, 12.0f);
    // Top aligned: the first line's box from -20 to 0; the next one line step (30) lower.
    EXPECT_EQ(text.mGlyphVertices[0].y, 0.0f);
    EXPECT_EQ(text.mGlyphVertices[4].y, -30.0f);
    EXPECT_EQ(text.mLayout.mGlyphPages, (std::vector<int32_t>{0, -1, 0}));
}

TEST_F(LegacyGeometryTest, EachTexturePagesQuadsAreContiguousAndOtherPagesAdvanceThePen)
{
    text.mhFont = PagedFont("F10TwoPages.font", 2);
    Build("abcdef");
    EXPECT_EQ(text.mLayout.mGlyphPages, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(text.mPageIndexEnds[0], 18);
    EXPECT_EQ(text.mPageIndexEnds[1], 36);
    // Page 0: a, c, e; page 1: b, d, f.
    EXPECT_EQ(text.mGlyphVertices[4].x, 20.0f);
    EXPECT_EQ(text.mGlyphVertices[12].x, 10.0f);
    EXPECT_EQ(text.mGlyphVertices[12].u, F10Rect('b').left);
    const int32_t visible[4] = {text.mLayout.GetVisibleGlyphCount(*text.GetFont(), "abcdef", 0),
                                text.mLayout.GetVisibleGlyphCount(*text.GetFont(), "abcdef", 1), 0, 0};
    const std::vector<LegacyGlyphDraw> draws = PlanLegacyGlyphDraws(text.mPageIndexEnds, visible);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].mTexturePage, 0);
    EXPECT_EQ(draws[0].mFirstQuad, 0);
    EXPECT_EQ(draws[0].mQuadCount, 3);
    EXPECT_EQ(draws[1].mTexturePage, 1);
    EXPECT_EQ(draws[1].mFirstQuad, 3);
    EXPECT_EQ(draws[1].mQuadCount, 3);
}

TEST_F(LegacyGeometryTest, AGlyphOnAPageOutsideTheFirstFourDrawsNothing)
{
    text.mhFont = PagedFont("F10SixPages.font", 6);
    Build("abc");
    EXPECT_EQ(text.mLayout.mGlyphPages, (std::vector<int32_t>{0, -1, 0}));
    for (int32_t k = 0; k < RenderObject_Text::kMaxTexturePages; ++k)
        EXPECT_EQ(text.mPageIndexEnds[k], 12) << k;
    EXPECT_EQ(text.mGlyphVertices.size(), 12u);
    EXPECT_EQ(text.mGlyphVertices[4].x, 20.0f);
    EXPECT_EQ(text.mGlyphVertices[4].u, F10Rect('c').left);
    EXPECT_EQ(text.mBounds[2], 30.0f);
}

TEST_F(LegacyGeometryTest, TheRevealCountsTheBuiltPagesGlyphs)
{
    text.mLayout.mPlaybackSpeed = 5.0f;
    text.mLayout.mPercentToDisplay = 0.1f;
    Build("abcde fghij");
    EXPECT_EQ(text.mLayout.GetVisibleGlyphCount(*text.GetFont(), "abcde fghij", 0), 5);
    text.mLayout.mPercentToDisplay = 0.0f;
    EXPECT_EQ(text.mLayout.GetVisibleGlyphCount(*text.GetFont(), "abcde fghij", 0), 0);
    // 6 of 11 characters: five letters and the space, which has no quad.
    text.mLayout.mPercentToDisplay = 0.11f;
    EXPECT_EQ(text.mLayout.GetVisibleGlyphCount(*text.GetFont(), "abcde fghij", 0), 5);
}

TEST_F(LegacyGeometryTest, TheBackgroundFrameWrapsTheTextAndItsMinimumSize)
{
    text.mLayout.mFlags = kLeft | kBackground;
    text.mExtrudeX = 2.0f;
    text.mExtrudeY = 3.0f;
    Build("abc");
    ASSERT_TRUE(text.mbHasFrame);
    EXPECT_EQ(text.mBounds[0], -2.0f);
    EXPECT_EQ(text.mBounds[1], -13.0f);
    EXPECT_EQ(text.mBounds[2], 32.0f);
    EXPECT_EQ(text.mBounds[3], 13.0f);
    EXPECT_EQ(text.mFrameVertices[0].x, -2.0f);
    EXPECT_EQ(text.mFrameVertices[0].y, 10.0f);
    EXPECT_EQ(text.mFrameVertices[2].y, 13.0f);
    EXPECT_EQ(text.mFrameVertices[11].x, 32.0f);
    EXPECT_EQ(text.mFrameVertices[11].y, -10.0f);
    // An empty text draws only a frame of its minimum size.
    text.mMinWidth = 100.0f;
    text.mMinHeight = 50.0f;
    text.mLayout.mFlags = kCentred | kBackground;
    Build("");
    ASSERT_TRUE(text.mbHasFrame);
    EXPECT_EQ(text.mBounds[0], -52.0f);
    EXPECT_EQ(text.mBounds[2], 52.0f);
    EXPECT_EQ(text.mBounds[1], -28.0f);
    EXPECT_EQ(text.mBounds[3], 28.0f);
    // Without the background an empty text builds nothing.
    text.mLayout.mFlags = kLeft;
    text.mGlyphVertexCount = -7;
    Build("");
    EXPECT_FALSE(text.mbHasFrame);
    EXPECT_EQ(text.mGlyphVertexCount, -7);
}

TEST_F(LegacyGeometryTest, ARebuildFollowsTheLayoutThePageAndTheRefreshFrame)
{
    Ptr<PlaybackController> controller(new PlaybackController(Symbol("pages")));
    controller->SetLength(10.75f);
    text.SetPlaybackController(controller.Get());
    text.mLayout.mFlags = kLeft | kWrap;
    text.mLayout.mWrapWidth = 25.0f;
    text.mLayout.mMaxLines = 2;
    const String string("aa bb cc dd ee");
    text.BuildGeometry(5, string);
    EXPECT_FALSE(text.NeedsBuild(string));
    controller->SetTime(5.0f);
    EXPECT_TRUE(text.NeedsBuild(string));
    text.BuildGeometry(6, string);
    EXPECT_EQ(text.GetCurPage(), 1);
    EXPECT_EQ(text.mGlyphVertexCount, 24);
    EXPECT_FALSE(text.NeedsBuild(string));
    SetTextRefreshFrame(7);
    EXPECT_TRUE(text.NeedsBuild(string));
    text.BuildGeometry(7, string);
    EXPECT_FALSE(text.NeedsBuild(string));
    SetTextRefreshFrame(-1);
    text.SetPlaybackController(nullptr);
}

TEST(LegacyGlyphDrawPlanTest, APageOverTheIndexRangeDrawsInSlices)
{
    const int32_t ends[4] = {6 * 25000, 6 * 25000, 6 * 25001, 6 * 25001};
    const int32_t visible[4] = {25000, 0, 1, 0};
    const std::vector<LegacyGlyphDraw> draws = PlanLegacyGlyphDraws(ends, visible);
    ASSERT_EQ(draws.size(), 4u);
    const int32_t expected[4][3] = {{0, 0, 10922}, {0, 10922, 10922}, {0, 21844, 3156}, {2, 25000, 1}};
    for (size_t i = 0; i < draws.size(); ++i)
    {
        EXPECT_EQ(draws[i].mTexturePage, expected[i][0]) << i;
        EXPECT_EQ(draws[i].mFirstQuad, expected[i][1]) << i;
        EXPECT_EQ(draws[i].mQuadCount, expected[i][2]) << i;
        EXPECT_LE(draws[i].mQuadCount, kLegacyTextMostQuadsPerDraw);
    }
    const int32_t none[4] = {0, 0, 0, 0};
    EXPECT_TRUE(PlanLegacyGlyphDraws(ends, none).empty());
}

TEST(LegacyTextPlacementTest, TheVirtualScreenKeepsTheReferenceHeight)
{
    const Vector2 screen = GetLegacyTextVirtualScreen(1920.0f, 1080.0f, Vector2(800.0f, 600.0f));
    EXPECT_NEAR(screen.x, 1066.67f, 0.01f);
    EXPECT_EQ(screen.y, 600.0f);
    EXPECT_NEAR(screen.x * 0.5f, 533.33f, 0.01f);
}

TEST(LegacyTextPlacementTest, ConfineKeepsALineInsideTheScreen)
{
    struct Case
    {
        uint32_t flags;
        float sx, sy, width, offset, expectX, expectY;
    };
    const Case cases[] = {
        {kLeft, 0.0f, 0.5f, 70.0f, -20.0f, 0.025f, 0.5f},       {kLeft, 1.2f, 0.5f, 70.0f, -20.0f, 0.905f, 0.5f},
        {kCentred, 0.0f, 0.0f, 100.0f, -20.0f, 0.075f, 0.015f}, {kRight, 0.0f, 1.0f, 100.0f, 20.0f, 0.125f, 0.965f},
        {0, 2.0f, 1.0f, 100.0f, -20.0f, 0.975f, 0.985f},
    };
    for (const Case& c : cases)
    {
        float sx = c.sx;
        float sy = c.sy;
        ConfineLegacyText(c.flags, c.width, c.offset, sx, sy);
        EXPECT_NEAR(sx, c.expectX, 1e-6f) << c.flags << " " << c.sx;
        EXPECT_NEAR(sy, c.expectY, 1e-6f) << c.flags << " " << c.sy;
    }
}
} // namespace
