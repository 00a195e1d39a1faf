// The shared vertex layouts: a hash hit is checked against the stored bytes, so two layouts with
// equal hashes and different bytes get two records, and equal bytes always the same record.

#include "render/GFXPlatformVertexLayout.h"
#include "render/VertexLayoutCache.h"

#include <gtest/gtest.h>

namespace
{

GFXPlatformVertexLayout TwoAttributeLayout()
{
    GFXPlatformVertexLayout layout;
    layout.mStrides[0] = 24;
    layout.mAttributes[0] = GFXPlatformAttributeParams{0, 4, 0, 0, 0, 0};
    layout.mAttributes[1] = GFXPlatformAttributeParams{6, 2, 0, 0, 0, 16};
    layout.mVertexBufferCount = 1;
    layout.mAttributeCount = 2;
    layout.mIndexFormat = 31;
    return layout;
}

TEST(VertexLayoutCacheTest, EqualHashesWithDifferentBytesAreTwoRecords)
{
    const GFXPlatformVertexLayout first = TwoAttributeLayout();
    // Slots past the counts are not hashed: the same hash, other bytes.
    GFXPlatformVertexLayout second = first;
    second.mAttributes[5].mBufferOffset = 40;
    second.mStrides[3] = 8;
    ASSERT_EQ(HashPlatformVertexLayout(0, first), HashPlatformVertexLayout(0, second));

    const size_t before = GetSharedVertexLayoutCount();
    const GFXPlatformVertexLayout* a = GetSharedVertexLayout(first);
    const GFXPlatformVertexLayout* b = GetSharedVertexLayout(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->mAttributes[5].mBufferOffset, 40u);
    EXPECT_EQ(GetSharedVertexLayoutCount(), before + 2);

    // The same bytes: the same record, whichever came first.
    const GFXPlatformVertexLayout again = TwoAttributeLayout();
    EXPECT_EQ(GetSharedVertexLayout(again), a);
    EXPECT_EQ(GetSharedVertexLayout(second), b);
    EXPECT_EQ(GetSharedVertexLayoutCount(), before + 2);
}

} // namespace
