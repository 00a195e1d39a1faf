#include "core/memory/LinearHeap.h"
#include "render/states/RenderFrameHeap.h"

#include <gtest/gtest.h>

namespace
{

TEST(RenderFrameHeapTest, CreatedOnceWithItsPageSizeAndGoneAfterDestruction)
{
    ASSERT_EQ(GetRenderFrameHeap(), nullptr);
    ASSERT_TRUE(CreateRenderFrameHeap());
    LinearHeap* heap = GetRenderFrameHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->GetPageSize(), 0x80000);
    EXPECT_TRUE(CreateRenderFrameHeap());
    EXPECT_EQ(GetRenderFrameHeap(), heap);

    EXPECT_NE(heap->Alloc(64, 16), nullptr);
    // A request larger than a page gets a page of its own size.
    EXPECT_NE(heap->Alloc(0x100000, 16), nullptr);
    EXPECT_EQ(heap->GetPageCount(), 2);
    EXPECT_GE(heap->GetTotalBytes(), 0x80000 + 0x100000);

    DestroyRenderFrameHeap();
    EXPECT_EQ(GetRenderFrameHeap(), nullptr);
    DestroyRenderFrameHeap();
    EXPECT_EQ(GetRenderFrameHeap(), nullptr);
}

} // namespace
