// The shadow atlas set: first fit over the free rectangles of the atlases of a key, the guillotine
// split (which side keeps the full length), the gutter, new atlases and the set's atlas limit.

#include <gtest/gtest.h>

#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameTargets.h"
#include "scene/light/ShadowAtlasSet.h"

namespace
{
struct Rect
{
    int32_t x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}

std::vector<Rect> FreeList(const ShadowAtlasSet::Atlas& atlas)
{
    std::vector<Rect> rects;
    for (const ShadowAtlasSet::FreeRect* r = atlas.mpFirstFree; r != nullptr; r = r->mpNext)
        rects.push_back({r->mX, r->mY, r->mWidth, r->mHeight});
    return rects;
}

class ShadowAtlasSetTest : public ::testing::Test
{
protected:
    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};
    RenderTargetDesc mDesc;
};

TEST_F(ShadowAtlasSetTest, GuillotineSplitKeepsTheLongerLeftoverWhole)
{
    ShadowAtlasSet set(mHeap, mDesc, 1024, 0, 0);
    // 512 x 256 in 1024 x 1024: 512 left over across, 768 down -> the right piece is only as high
    // as the map, the bottom piece the whole width.
    const ShadowRect a = set.Allocate(mTargets, 512, 256, 1);
    ASSERT_GE(a.mTarget, 0);
    EXPECT_FLOAT_EQ(a.mU, 0.0f);
    EXPECT_FLOAT_EQ(a.mV, 0.0f);
    EXPECT_FLOAT_EQ(a.mWidth, 0.5f);
    EXPECT_FLOAT_EQ(a.mHeight, 0.25f);
    const ShadowAtlasSet::Atlas& atlas = *set.GetFirstAtlas();
    EXPECT_EQ(FreeList(atlas), (std::vector<Rect>{{512, 0, 512, 256}, {0, 256, 1024, 768}}));

    // 256 x 600 fits the first free rectangle's width but not its height: first fit takes the
    // bottom one; 768 left over across beats 168 down, so the right piece keeps the full height.
    const ShadowRect b = set.Allocate(mTargets, 256, 600, 1);
    EXPECT_EQ(b.mTarget, a.mTarget);
    EXPECT_FLOAT_EQ(b.mU, 0.0f);
    EXPECT_FLOAT_EQ(b.mV, 0.25f);
    EXPECT_EQ(FreeList(atlas), (std::vector<Rect>{{512, 0, 512, 256}, {256, 256, 768, 768}, {0, 856, 256, 168}}));

    // The first free rectangle, in the order they were made, wins.
    const ShadowRect c = set.Allocate(mTargets, 100, 100, 1);
    EXPECT_FLOAT_EQ(c.mU, 0.5f);
    EXPECT_FLOAT_EQ(c.mV, 0.0f);
    EXPECT_EQ(set.GetAtlasCount(), 1);
}

TEST_F(ShadowAtlasSetTest, GutterSurroundsTheMap)
{
    ShadowAtlasSet set(mHeap, mDesc, 512, 0, 16);
    const ShadowRect a = set.Allocate(mTargets, 100, 100, 1);
    ASSERT_GE(a.mTarget, 0);
    EXPECT_FLOAT_EQ(a.mU, 16.0f / 512.0f);
    EXPECT_FLOAT_EQ(a.mV, 16.0f / 512.0f);
    EXPECT_FLOAT_EQ(a.mWidth, 100.0f / 512.0f);
    // The next map starts after the first one's far gutter.
    const ShadowRect b = set.Allocate(mTargets, 100, 100, 1);
    EXPECT_EQ(b.mTarget, a.mTarget);
    EXPECT_FLOAT_EQ(b.mU, (132.0f + 16.0f) / 512.0f);
    EXPECT_FLOAT_EQ(b.mV, 16.0f / 512.0f);
    // With the gutters a 224-texel map no longer fits what is left of a 256 atlas: a new one.
    ShadowAtlasSet small(mHeap, mDesc, 256, 0, 16);
    const ShadowRect c = small.Allocate(mTargets, 100, 100, 1);
    const ShadowRect d = small.Allocate(mTargets, 100, 100, 1);
    EXPECT_NE(c.mTarget, d.mTarget);
    EXPECT_EQ(small.GetAtlasCount(), 2);
}

TEST_F(ShadowAtlasSetTest, KeysLimitAndSizesOfNewAtlases)
{
    ShadowAtlasSet set(mHeap, mDesc, 512, 2, 4);
    const ShadowRect a = set.Allocate(mTargets, 300, 300, 1);
    // Another key never shares an atlas.
    const ShadowRect b = set.Allocate(mTargets, 10, 10, 2);
    ASSERT_GE(a.mTarget, 0);
    ASSERT_GE(b.mTarget, 0);
    EXPECT_NE(a.mTarget, b.mTarget);
    // A map larger than the minimum gets an atlas of its own size plus the gutters, but the set
    // holds its two atlases already.
    const ShadowRect c = set.Allocate(mTargets, 1000, 20, 1);
    EXPECT_EQ(c.mTarget, -1);
    EXPECT_FLOAT_EQ(c.mU, 0.0f);
    EXPECT_FLOAT_EQ(c.mV, 0.0f);
    EXPECT_FLOAT_EQ(c.mWidth, 1.0f);
    EXPECT_FLOAT_EQ(c.mHeight, 1.0f);
    EXPECT_EQ(set.GetAtlasCount(), 2);

    ShadowAtlasSet open(mHeap, mDesc, 512, 0, 4);
    const ShadowRect d = open.Allocate(mTargets, 1000, 20, 1);
    ASSERT_GE(d.mTarget, 0);
    RenderTargetDesc made;
    ASSERT_TRUE(mTargets.GetTargetDesc(d.mTarget, made));
    EXPECT_EQ(made.mWidth, 1008);
    EXPECT_EQ(made.mHeight, 512);

    // Sizes that are not positive get nothing and make no atlas.
    for (const int32_t size : {0, -5})
        EXPECT_EQ(open.Allocate(mTargets, size, 16, 1).mTarget, -1);
    EXPECT_EQ(open.GetAtlasCount(), 1);
}
} // namespace
