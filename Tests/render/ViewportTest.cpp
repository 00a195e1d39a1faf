#include "render/QXTexture.h"
#include "render/RenderTargetIDSet.h"
#include "render/RenderTargetSet.h"
#include "render/RenderViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(RenderViewportTest, DefaultsAndFieldOrder)
{
    const RenderViewport none;
    EXPECT_EQ(none.mWidth, 0);
    EXPECT_EQ(none.mHeight, 0);
    EXPECT_EQ(none.mX, 0);
    EXPECT_EQ(none.mY, 0);
    EXPECT_EQ(none.mMinDepth, 0.0f);
    EXPECT_EQ(none.mMaxDepth, 1.0f);

    const RenderViewport v(640, 480, 10, 20, 0.25f, 0.75f);
    const int32_t* fields = reinterpret_cast<const int32_t*>(&v);
    EXPECT_EQ(fields[0], 640);
    EXPECT_EQ(fields[1], 480);
    EXPECT_EQ(fields[2], 10);
    EXPECT_EQ(fields[3], 20);
    EXPECT_EQ(v.mMinDepth, 0.25f);
    EXPECT_EQ(v.mMaxDepth, 0.75f);
    EXPECT_EQ(sizeof(RenderViewport), 24u);
}

TEST(RenderViewportTest, InsetShrinksEverySide)
{
    RenderViewport v(100, 50, 0, 0, 0.0f, 1.0f);
    v.Inset(2);
    EXPECT_EQ(v.mWidth, 96);
    EXPECT_EQ(v.mHeight, 46);
    EXPECT_EQ(v.mX, 2);
    EXPECT_EQ(v.mY, 2);
}

struct NormalizedCase
{
    NormalizedViewport normalized;
    int32_t targetWidth;
    int32_t targetHeight;
    RenderViewport expected;
};

TEST(RenderViewportTest, FromNormalizedScalesAndTruncates)
{
    const NormalizedCase cases[] = {
        {{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 1280, 720, {1280, 720, 0, 0, 0.0f, 1.0f}},
        {{0.5f, 0.5f, 0.25f, 0.5f, 0.1f, 0.9f}, 1280, 720, {640, 360, 320, 360, 0.1f, 0.9f}},
        {{0.333f, 0.333f, 0.333f, 0.333f, 0.0f, 1.0f}, 100, 10, {33, 3, 33, 3, 0.0f, 1.0f}},
        {{-0.333f, 1.0f, -0.5f, 0.0f, 0.0f, 1.0f}, 100, 10, {-33, 10, -50, 0, 0.0f, 1.0f}}, // toward zero
        {{std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 0.0f, 0.0f, 1.0f},
         100,
         100,
         {0, INT32_MAX, INT32_MIN, 0, 0.0f, 1.0f}},
    };
    for (const NormalizedCase& c : cases)
    {
        RenderViewport out;
        RenderViewport::FromNormalized(out, c.normalized, c.targetWidth, c.targetHeight);
        EXPECT_EQ(out.mWidth, c.expected.mWidth);
        EXPECT_EQ(out.mHeight, c.expected.mHeight);
        EXPECT_EQ(out.mX, c.expected.mX);
        EXPECT_EQ(out.mY, c.expected.mY);
        EXPECT_EQ(out.mMinDepth, c.expected.mMinDepth);
        EXPECT_EQ(out.mMaxDepth, c.expected.mMaxDepth);
    }
}

QXTexture MakeTexture(uint32_t width, uint32_t height)
{
    QXTexture texture;
    texture.mWidth = width;
    texture.mHeight = height;
    return texture;
}

TEST(RenderTargetSetTest, SizeFollowsTheLargestBoundLevelAndNeverShrinks)
{
    RenderTargetSet set;
    EXPECT_EQ(set.mWidth, 0);
    EXPECT_EQ(set.mHeight, 0);
    for (const RenderTargetSet::Entry& entry : set.mColor)
    {
        EXPECT_EQ(entry.mpTexture, nullptr);
        EXPECT_EQ(entry.mMip, 0);
        EXPECT_EQ(entry.mSlice, 0);
    }

    QXTexture color = MakeTexture(1024, 512);
    set.SetColorTarget(1, &color, 2, 3);
    EXPECT_EQ(set.mColor[1].mpTexture, &color);
    EXPECT_EQ(set.mColor[1].mMip, 2);
    EXPECT_EQ(set.mColor[1].mSlice, 3);
    EXPECT_EQ(set.mWidth, 256);
    EXPECT_EQ(set.mHeight, 128);

    QXTexture depth = MakeTexture(2048, 2048);
    set.SetDepthTarget(&depth, 0, 0);
    EXPECT_EQ(set.mWidth, 2048);
    EXPECT_EQ(set.mHeight, 2048);

    QXTexture small = MakeTexture(16, 16);
    set.SetColorTarget(0, &small, 0, 0);
    set.SetColorTarget(2, nullptr, 0, 0);
    EXPECT_EQ(set.mWidth, 2048);
    EXPECT_EQ(set.mHeight, 2048);

    // Indexes outside 0-3 are ignored.
    set.SetColorTarget(4, &small, 0, 0);
    set.SetColorTarget(-1, &small, 0, 0);
    EXPECT_EQ(set.mDepth.mpTexture, &depth);
}

TEST(RenderTargetSetTest, ConstructedWithATextureBindsColorZero)
{
    QXTexture texture = MakeTexture(300, 5);
    RenderTargetSet set(&texture, 3, 1);
    EXPECT_EQ(set.mColor[0].mpTexture, &texture);
    EXPECT_EQ(set.mColor[0].mMip, 3);
    EXPECT_EQ(set.mColor[0].mSlice, 1);
    EXPECT_EQ(set.mWidth, 37); // 300 -> 150 -> 75 -> 37
    EXPECT_EQ(set.mHeight, 1); // 5 -> 2 -> 1 -> 1
}

TEST(RenderTargetIDSetTest, EntriesStartEmptyAndAreSetByIndex)
{
    RenderTargetIDSet set(7, 1, 2);
    EXPECT_EQ(set.mColor[0].mID, 7);
    EXPECT_EQ(set.mColor[0].mMip, 1);
    EXPECT_EQ(set.mColor[0].mSlice, 2);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(set.mColor[i].mID, -1);
    EXPECT_EQ(set.mDepth.mID, -1);
    EXPECT_EQ(set.mDepth.mMip, 0);

    EXPECT_EQ(set.SetColor(9, 3, 4, 5), 3);
    EXPECT_EQ(set.mColor[3].mID, 9);
    EXPECT_EQ(set.mColor[3].mMip, 4);
    EXPECT_EQ(set.mColor[3].mSlice, 5);
    EXPECT_EQ(set.SetColor(9, 4, 0, 0), 4); // out of range: nothing written
    set.SetDepth(11, 1, 0);
    EXPECT_EQ(set.mDepth.mID, 11);
    EXPECT_EQ(sizeof(RenderTargetIDSet), 5 * 3 * sizeof(int32_t));

    const RenderTargetIDSet none;
    EXPECT_EQ(none.mColor[0].mID, -1);
}

} // namespace
