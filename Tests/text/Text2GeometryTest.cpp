// The page geometry of the markup text object: pen positions by alignment, chunks of lines within
// the shared quad index buffer (a line too long for one is split), the background shape and the
// extents, and the draws that a partial reveal gives per batch and per chunk.

#include "TextTestSupport.h"
#include "text/Text2Geometry.h"
#include "text/Text2Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

namespace gf = Text2GeometryFlags;

Text2Layout F10Layout(const std::string& text, float width, int32_t alignment)
{
    Text2Layout layout;
    layout.SetFont(F10());
    layout.SetWidth(width);
    layout.SetAlignment(alignment);
    layout.SetText(String(text.c_str()));
    return layout;
}

Text2GeometrySettings Settings(uint32_t flags)
{
    Text2GeometrySettings settings;
    settings.mFlags = flags;
    return settings;
}

// The leftmost x of the main layer's quad `q` (main vertices follow the shadow's).
float MainQuadLeft(const TextGeometry& geometry, int32_t q)
{
    uint32_t shadowVertices = 0;
    for (const TextDrawBatch& batch : geometry.mShadowBatches)
        shadowVertices += batch.mVertexCount;
    const size_t first = shadowVertices + static_cast<size_t>(q) * 4;
    float left = std::numeric_limits<float>::infinity();
    for (size_t v = first; v < first + 4; ++v)
        left = std::min(left, geometry.mVertices.at(v).mX);
    return left;
}

std::vector<int32_t> QuadCounts(const std::vector<TextGeometryDraw>& draws)
{
    std::vector<int32_t> out;
    for (const TextGeometryDraw& draw : draws)
        out.push_back(draw.mQuadCount);
    return out;
}

std::vector<int32_t> ChunkChars(const TextGeometryGroup& group)
{
    std::vector<int32_t> out;
    for (const auto& geometry : group.mGeometries)
        out.push_back(geometry->mCharCount);
    return out;
}

} // namespace

TEST(Text2Geometry, PenStartsByAlignmentAndExtentsHoldTheOrigin)
{
    struct Case
    {
        int32_t mAlignment;
        uint32_t mFlags;
        float mFirstPen; // line 1, "Hello" (50 wide) or "Hello " (60)
        float mMinX;
        float mMaxX;
    };
    const Case cases[] = {
        {Text2Layout::eAlign_Centre, gf::kCentre | gf::kTop, -25.0f, -25.0f, 25.0f},
        {Text2Layout::eAlign_Left, gf::kLeft | gf::kTop, 0.0f, 0.0f, 60.0f},
        {Text2Layout::eAlign_Right, gf::kRight | gf::kTop, -50.0f, -50.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAlignment);
        Text2Layout layout = F10Layout("Hello world", 100.0f, c.mAlignment);
        const auto group = BuildGeometry(layout, Settings(c.mFlags));
        ASSERT_EQ(group->mGeometries.size(), 1u);
        const TextGeometry& geometry = *group->mGeometries[0];
        EXPECT_EQ(geometry.mCharCount, layout.GetPage(0)->mCharCount);
        EXPECT_TRUE(geometry.mShadowBatches.empty());
        // "Helloworld": ten quads, the space draws nothing.
        EXPECT_EQ(geometry.mVertexCount, 40);
        EXPECT_EQ(geometry.mVerticesWritten, 40);
        EXPECT_FLOAT_EQ(MainQuadLeft(geometry, 0), c.mFirstPen);
        EXPECT_FLOAT_EQ(group->mExtentsMin.x, c.mMinX);
        EXPECT_FLOAT_EQ(group->mExtentsMax.x, c.mMaxX);
        // Two lines of 20 below the top: the rectangle still reaches up to the origin.
        EXPECT_FLOAT_EQ(group->mExtentsMin.y, -40.0f);
        EXPECT_FLOAT_EQ(group->mExtentsMax.y, 0.0f);
        EXPECT_FALSE(group->mbHasBackground);
    }

    // Middle and bottom start the height at half and all of the page's height.
    Text2Layout layout = F10Layout("Hello world", 100.0f, Text2Layout::eAlign_Left);
    const auto middle = BuildGeometry(layout, Settings(gf::kLeft | gf::kMiddle));
    EXPECT_FLOAT_EQ(middle->mExtentsMin.y, -20.0f);
    EXPECT_FLOAT_EQ(middle->mExtentsMax.y, 20.0f);
    const auto bottom = BuildGeometry(layout, Settings(gf::kLeft | gf::kBottom));
    EXPECT_FLOAT_EQ(bottom->mExtentsMin.y, 0.0f);
    EXPECT_FLOAT_EQ(bottom->mExtentsMax.y, 40.0f);
}

TEST(Text2Geometry, TheLeadingFixMovesEachFollowingLineByItsLeading)
{
    Text2Layout layout = F10Layout("Hello world", 100.0f, Text2Layout::eAlign_Left);
    layout.SetLeading(1.5f);
    ASSERT_EQ(layout.GetNumLines(), 2);
    const float first = layout.GetPage(0)->mLines[0].mHeight;
    const float second = layout.GetPage(0)->mLines[1].mHeight;
    Text2GeometrySettings settings = Settings(gf::kLeft | gf::kTop);
    const auto plain = BuildGeometry(layout, settings);
    EXPECT_FLOAT_EQ(plain->mExtentsMin.y, -(first + second));
    // The second line starts lower by (leading - 1) x the first line's height.
    settings.mbLeadingFix = true;
    const auto fixed = BuildGeometry(layout, settings);
    EXPECT_FLOAT_EQ(fixed->mExtentsMin.y, -(first + second + 0.5f * first));
    EXPECT_FLOAT_EQ(fixed->mExtentsMax.y, 0.0f);
}

TEST(Text2Geometry, RevealDrawsThePrefixOfEachFontsBatch)
{
    ASSERT_FALSE(F10Field().IsNull());
    Text2Layout layout = F10Layout("AB^font:F10Field^CDEFG", 0.0f, Text2Layout::eAlign_Left);
    const auto group = BuildGeometry(layout, Settings(gf::kLeft));
    ASSERT_EQ(group->mGeometries.size(), 1u);
    const TextGeometry& geometry = *group->mGeometries[0];
    ASSERT_EQ(geometry.mCharCount, 7);
    ASSERT_EQ(geometry.mBatches.size(), 2u);
    EXPECT_EQ(geometry.mFonts.size(), 2u);
    EXPECT_EQ(geometry.mWatchedTextures.size(), 2u);

    const std::vector<TextGeometryDraw> all = PlanTextGeometryDraws(geometry, 7);
    EXPECT_EQ(QuadCounts(all), (std::vector<int32_t>{2, 5}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].mbDistanceField);
    EXPECT_TRUE(all[1].mbDistanceField);
    // Each batch starts where the previous batch's indices end, revealed or not.
    EXPECT_EQ(all[1].mFirstIndex, 12u);
    const std::vector<TextGeometryDraw> three = PlanTextGeometryDraws(geometry, 3);
    EXPECT_EQ(QuadCounts(three), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(three[1].mFirstIndex, 12u);
    EXPECT_EQ(QuadCounts(PlanTextGeometryDraws(geometry, 1)), (std::vector<int32_t>{1}));
    EXPECT_TRUE(PlanTextGeometryDraws(geometry, 0).empty());
    EXPECT_TRUE(PlanTextGeometryDraws(geometry, -4).empty());
    EXPECT_EQ(QuadCounts(PlanTextGeometryDraws(geometry, 100)), (std::vector<int32_t>{2, 5}));

    // With a shadow its layer comes first, its indices before the main layer's.
    layout.SetShadowHeight(2.0f);
    const auto shadowed = BuildGeometry(layout, Settings(gf::kLeft));
    const std::vector<TextGeometryDraw> draws = PlanTextGeometryDraws(*shadowed->mGeometries[0], 3);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(QuadCounts(draws), (std::vector<int32_t>{2, 1, 2, 1}));
    EXPECT_TRUE(draws[0].mbShadow);
    EXPECT_TRUE(draws[1].mbShadow);
    EXPECT_FALSE(draws[2].mbShadow);
    EXPECT_EQ(draws[2].mFirstIndex, 42u);
}

TEST(Text2Geometry, ABatchWithoutATextureNeverCountsTheSpaces)
{
    // A quad without a texture among characters that drew nothing (spaces): their entries are
    // empty too, and must not lengthen that batch's draw past its one quad.
    TextGeometry geometry(5);
    geometry.GetQuadBatches(5).AddImage(2, nullptr, 0.0f, 0.0f, Color(1, 1, 1, 1), 0.0f, Color(), 1.0f);
    geometry.Finalize();
    ASSERT_EQ(geometry.mBatches.size(), 1u);
    EXPECT_EQ(geometry.mBatches[0].mpTexture, nullptr);
    EXPECT_EQ(geometry.mVertexCount, 4);
    EXPECT_EQ(geometry.mpQuadBatches, nullptr);
    EXPECT_EQ(QuadCounts(PlanTextGeometryDraws(geometry, 5)), (std::vector<int32_t>{1}));
    EXPECT_EQ(QuadCounts(PlanTextGeometryDraws(geometry, 1)), (std::vector<int32_t>{1}));
    // Nothing without a texture is watched.
    EXPECT_TRUE(geometry.mWatchedTextures.empty());

    // A chunk that wrote no vertex draws nothing.
    TextGeometry blank(3);
    blank.GetQuadBatches(3);
    blank.Finalize();
    EXPECT_EQ(blank.mVertexCount, 0);
    EXPECT_TRUE(PlanTextGeometryDraws(blank, 3).empty());
}

namespace
{
struct CountingRebuild final : TextGeometry::IDeletedCallback
{
    void OnGeometryTextureReleased() override { ++mCalls; }
    int mCalls = 0;
};
} // namespace

TEST(Text2Geometry, AReleasedTextureAsksForARebuildAndEndsItsWatch)
{
    QXTexture first;
    QXTexture second;
    CountingRebuild rebuild;
    {
        TextGeometry geometry(3, &rebuild);
        TextQuadBatchPair& pair = geometry.GetQuadBatches(3);
        pair.AddImage(0, &first, 0.0f, 0.0f, Color(1, 1, 1, 1), 1.0f, Color(), 1.0f);
        pair.AddImage(1, &second, 10.0f, 0.0f, Color(1, 1, 1, 1), 0.0f, Color(), 1.0f);
        pair.AddImage(2, &first, 20.0f, 0.0f, Color(1, 1, 1, 1), 0.0f, Color(), 1.0f);
        geometry.Finalize();
        ASSERT_EQ(geometry.mWatchedTextures.size(), 2u);
        // One listener per texture, though it appears in both layers.
        EXPECT_EQ(first.mReleaseListeners.Count(), 1);
        EXPECT_EQ(second.mReleaseListeners.Count(), 1);

        first.OnReleaseDeviceObjects();
        EXPECT_EQ(rebuild.mCalls, 1);
        EXPECT_EQ(geometry.mWatchedTextures, (std::vector<QXTexture*>{&second}));
        // Released once: a second release tells nobody.
        first.OnReleaseDeviceObjects();
        EXPECT_EQ(rebuild.mCalls, 1);
    }
    // The chunk is gone: it left the ring of the texture it still watched.
    EXPECT_TRUE(second.mReleaseListeners.IsEmpty());
    second.OnReleaseDeviceObjects();
    EXPECT_EQ(rebuild.mCalls, 1);

    // The page geometry's chunks watch the font's page.
    Text2Layout layout = F10Layout("Hello", 0.0f, Text2Layout::eAlign_Left);
    const auto group = BuildGeometry(layout, Settings(gf::kLeft), &rebuild);
    ASSERT_EQ(group->mGeometries.size(), 1u);
    ASSERT_EQ(group->mGeometries[0]->mWatchedTextures.size(), 1u);
    EXPECT_EQ(group->mGeometries[0]->mpDeletedCallback, &rebuild);
}

TEST(Text2Geometry, LinesFormChunksWithinTheCharacterLimit)
{
    // 12,000 characters on lines of 100.
    Text2Layout layout = F10Layout(std::string(12000, 'a'), 1001.0f, Text2Layout::eAlign_Left);
    ASSERT_EQ(layout.GetNumLines(), 120);
    const auto group = BuildGeometry(layout, Settings(gf::kLeft));
    EXPECT_EQ(ChunkChars(*group), (std::vector<int32_t>{5400, 5400, 1200}));
    for (const auto& geometry : group->mGeometries)
        EXPECT_EQ(geometry->mVertexCount, geometry->mCharCount * 4);
    // The second chunk goes on below the first: its first quad starts a line at the left.
    EXPECT_FLOAT_EQ(MainQuadLeft(*group->mGeometries[1], 0), 0.0f);
    EXPECT_FLOAT_EQ(group->mExtentsMin.y, -120.0f * 20.0f);

    EXPECT_EQ(SplitTextReveal(*group, 0, 12000), (std::vector<int32_t>{5400, 5400, 1200}));
    EXPECT_EQ(SplitTextReveal(*group, 0, 5500), (std::vector<int32_t>{5400, 100, 0}));
    EXPECT_EQ(SplitTextReveal(*group, 0, 0), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(SplitTextReveal(*group, 10, 5), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(SplitTextReveal(*group, 0, 99999), (std::vector<int32_t>{5400, 5400, 1200}));

    // A single line above the limit whose quads still fit the index buffer stays whole.
    layout.SetWidth(0.0f);
    layout.SetText(String(std::string(6000, 'a').c_str()));
    layout.SetShadowHeight(1.0f);
    EXPECT_EQ(ChunkChars(*BuildGeometry(layout, Settings(gf::kLeft))), (std::vector<int32_t>{6000}));
}

TEST(Text2Geometry, ALineTooLongForTheIndexBufferIsSplitBetweenChunks)
{
    struct Case
    {
        std::string mText;
        float mShadow;
        std::vector<int32_t> mChunks;
    };
    const std::string wide(9000, 'a');
    const Case cases[] = {
        // Two quads a character: 8,192 characters fill the buffer.
        {wide, 1.0f, {8192, 808}},
        // One quad a character: the line fits whole.
        {wide, 0.0f, {9000}},
        // Boxes of several styles: cut between boxes, a box too long is cut within.
        {"bbbb^color:red^" + wide + "^color:^cc", 1.0f, {8192, 814}},
        // A short line before it keeps its own chunk; the tail takes the short line after.
        {"dd\n" + wide + "\nee", 1.0f, {2, 8192, 810}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mChunks.size());
        Text2Layout layout = F10Layout(c.mText, 0.0f, Text2Layout::eAlign_Left);
        layout.SetShadowHeight(c.mShadow);
        const auto group = BuildGeometry(layout, Settings(gf::kLeft));
        EXPECT_EQ(ChunkChars(*group), c.mChunks);
        int32_t total = 0;
        for (const auto& geometry : group->mGeometries)
        {
            EXPECT_LE(geometry->mVertexCount, kText2IndexBufferQuads * 4);
            EXPECT_EQ(geometry->mVertexCount, geometry->mVerticesWritten);
            total += geometry->mCharCount;
        }
        EXPECT_EQ(total, layout.GetPage(0)->mCharCount);
    }

    // The split line goes on where it was cut: same height, the pen past the first chunk's glyphs.
    Text2Layout layout = F10Layout(wide, 0.0f, Text2Layout::eAlign_Left);
    layout.SetShadowHeight(1.0f);
    const auto group = BuildGeometry(layout, Settings(gf::kLeft));
    ASSERT_EQ(group->mGeometries.size(), 2u);
    EXPECT_FLOAT_EQ(MainQuadLeft(*group->mGeometries[1], 0), 81920.0f);
    EXPECT_FLOAT_EQ(group->mExtentsMax.x, 90000.0f);
    EXPECT_FLOAT_EQ(group->mExtentsMin.y, -20.0f);
    const TextGeometry& tail = *group->mGeometries[1];
    EXPECT_EQ(QuadCounts(PlanTextGeometryDraws(tail, 808)), (std::vector<int32_t>{808, 808}));
}

TEST(Text2Geometry, TheBackgroundGrowsToItsMinimumAndTakesInTheMargins)
{
    struct Case
    {
        uint32_t mFlags;
        float mMinWidth;
        float mMinHeight;
        Vector2 mMin;
        Vector2 mMax;
    };
    // "aaaaaaaaaa": 100 wide, one line 20 high, the pen placed by the flags (right: -100 to 0).
    const Case cases[] = {
        {gf::kLeft | gf::kTop | gf::kBackground, 400.0f, 0.0f, {-2.0f, -23.0f}, {402.0f, 3.0f}},
        {gf::kCentre | gf::kTop | gf::kBackground, 400.0f, 0.0f, {-202.0f, -23.0f}, {202.0f, 3.0f}},
        {gf::kRight | gf::kTop | gf::kBackground, 400.0f, 0.0f, {-402.0f, -23.0f}, {2.0f, 3.0f}},
        {gf::kLeft | gf::kTop | gf::kBackground, 0.0f, 50.0f, {-2.0f, -53.0f}, {102.0f, 3.0f}},
        {gf::kLeft | gf::kBottom | gf::kBackground, 0.0f, 50.0f, {-2.0f, -3.0f}, {102.0f, 53.0f}},
        {gf::kLeft | gf::kMiddle | gf::kBackground, 0.0f, 50.0f, {-2.0f, -28.0f}, {102.0f, 28.0f}},
        // Without the bit the extents are the text's rectangle alone.
        {gf::kLeft | gf::kTop, 400.0f, 50.0f, {0.0f, -20.0f}, {100.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFlags);
        Text2Layout layout = F10Layout("aaaaaaaaaa", 0.0f, Text2Layout::eAlign_Left);
        Text2GeometrySettings settings = Settings(c.mFlags);
        settings.mMinWidth = c.mMinWidth;
        settings.mMinHeight = c.mMinHeight;
        settings.mExtrudeX = 2.0f;
        settings.mExtrudeY = 3.0f;
        const auto group = BuildGeometry(layout, settings);
        EXPECT_FLOAT_EQ(group->mExtentsMin.x, c.mMin.x);
        EXPECT_FLOAT_EQ(group->mExtentsMin.y, c.mMin.y);
        EXPECT_FLOAT_EQ(group->mExtentsMax.x, c.mMax.x);
        EXPECT_FLOAT_EQ(group->mExtentsMax.y, c.mMax.y);
        EXPECT_EQ(group->mbHasBackground, (c.mFlags & gf::kBackground) != 0);
    }

    // The octagon's corners: the text rectangle, the margins cut at the corners.
    TextGeometryGroup group(0.0f, 0.0f, 2.0f, 3.0f, gf::kLeft | gf::kBackground);
    group.FinalizeBackground(0.0f, 100.0f, -20.0f, 0.0f);
    const float expected[12][2] = {{-2, 0},  {-2, -20}, {0, 3},     {0, 0},     {0, -20}, {0, -23},
                                   {100, 3}, {100, 0},  {100, -20}, {100, -23}, {102, 0}, {102, -20}};
    for (int v = 0; v < 12; ++v)
    {
        EXPECT_FLOAT_EQ(group.mBackground[v].mX, expected[v][0]) << v;
        EXPECT_FLOAT_EQ(group.mBackground[v].mY, expected[v][1]) << v;
    }
    for (uint16_t index : kText2BackgroundIndices)
        EXPECT_LT(index, 12);
}

TEST(Text2Geometry, NoPageBuildsTheBackgroundAlone)
{
    Text2Layout empty = F10Layout("", 100.0f, Text2Layout::eAlign_Left);
    Text2Layout text = F10Layout("Hello", 100.0f, Text2Layout::eAlign_Left);
    for (Text2Layout* layout : {&empty, &text})
        for (int32_t page : {-2, -1, 1, 7})
        {
            SCOPED_TRACE(page);
            Text2GeometrySettings settings = Settings(gf::kLeft | gf::kTop | gf::kBackground);
            settings.mPage = page;
            settings.mMinWidth = 10.0f;
            const auto group = BuildGeometry(*layout, settings);
            EXPECT_TRUE(group->mGeometries.empty());
            EXPECT_TRUE(group->mbHasBackground);
            EXPECT_FLOAT_EQ(group->mExtentsMin.x, 0.0f);
            EXPECT_FLOAT_EQ(group->mExtentsMax.x, 10.0f);
        }
}

TEST(Text2Geometry, ZeroAndNaNScalesStillEndTheBuild)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float scale : {0.0f, nan, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(scale);
        Text2Layout layout = F10Layout("Hello world, and more words", 100.0f, Text2Layout::eAlign_Centre);
        layout.SetGlyphScale(scale);
        layout.SetShadowHeight(1.0f);
        const auto group = BuildGeometry(layout, Settings(gf::kCentre | gf::kMiddle | gf::kBackground));
        int32_t chars = 0;
        for (const auto& geometry : group->mGeometries)
        {
            EXPECT_LE(geometry->mVertexCount, kText2IndexBufferQuads * 4);
            chars += geometry->mCharCount;
        }
        EXPECT_EQ(chars, layout.GetNumPages() > 0 ? layout.GetPage(0)->mCharCount : 0);
    }
}
