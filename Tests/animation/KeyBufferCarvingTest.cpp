// Carving packed-track arrays out of an animation's key buffer.

#include <gtest/gtest.h>

#include "animation/AnimatedValueInterface.h"
#include "animation/compressed/KeyBufferCarving.h"

namespace
{

TEST(KeyBufferCarvingTest, AlignmentRoundsTheUsedCountUpTo32)
{
    const struct
    {
        int64_t used;
        int64_t aligned;
    } cases[] = {{0, 0}, {1, 32}, {31, 32}, {32, 32}, {33, 64}, {100, 128}};
    for (const auto& c : cases)
    {
        AnimationValueSerializeContext context;
        context.mKeyBufferUsed = c.used;
        ScratchBuffer::AlignTo32(context);
        EXPECT_EQ(context.mKeyBufferUsed, c.aligned) << c.used;
    }
}

TEST(KeyBufferCarvingTest, RequestsAreRoundedTo4AndHandedOutInOrder)
{
    alignas(32) uint8_t buffer[64];
    AnimationValueSerializeContext context;
    context.mpKeyBuffer = buffer;
    context.mKeyBufferSize = sizeof(buffer);
    const struct
    {
        int64_t bytes;
        int64_t offset;
        int64_t usedAfter;
    } steps[] = {{5, 0, 8}, {0, 8, 8}, {4, 8, 12}, {1, 12, 16}, {48, 16, 64}, {0, 64, 64}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(ScratchBuffer::Allocate(context, step.bytes), buffer + step.offset) << step.bytes;
        EXPECT_EQ(context.mKeyBufferUsed, step.usedAfter);
    }
}

TEST(KeyBufferCarvingTest, RequestsPastTheEndOrWithoutABufferAreRefused)
{
    alignas(32) uint8_t buffer[32];
    AnimationValueSerializeContext context;
    context.mpKeyBuffer = buffer;
    context.mKeyBufferSize = sizeof(buffer);
    context.mKeyBufferUsed = 28;
    // 5 bytes round to 8, which the last 4 cannot hold; nothing is taken.
    EXPECT_EQ(ScratchBuffer::Allocate(context, 5), nullptr);
    EXPECT_EQ(context.mKeyBufferUsed, 28);
    EXPECT_EQ(ScratchBuffer::Allocate(context, -4), nullptr);
    EXPECT_EQ(ScratchBuffer::Allocate(context, INT64_MAX - 2), nullptr);
    EXPECT_EQ(ScratchBuffer::Allocate(context, 4), buffer + 28);
    // Aligning past the end leaves nothing to hand out, not even an empty array.
    ScratchBuffer::AlignTo32(context);
    EXPECT_EQ(ScratchBuffer::Allocate(context, 0), buffer + 32);
    context.mKeyBufferUsed = 33;
    ScratchBuffer::AlignTo32(context);
    EXPECT_EQ(ScratchBuffer::Allocate(context, 0), nullptr);

    AnimationValueSerializeContext older;
    EXPECT_EQ(ScratchBuffer::Allocate(older, 0), nullptr);
    EXPECT_EQ(ScratchBuffer::Allocate(older, 4), nullptr);
    EXPECT_EQ(older.mKeyBufferUsed, 0);
}

TEST(KeyBufferCarvingTest, AnEmptyNameIsGatheredLikeAnyOther)
{
    AnimatedValueInterface<float> unnamed;
    Set<Symbol> names;
    unnamed.AddValueNames(names);
    EXPECT_EQ(names.count(Symbol()), 1u);
    unnamed.mFlags.Set(eAnimValue_SkipNameGather);
    Set<Symbol> none;
    unnamed.AddValueNames(none);
    EXPECT_TRUE(none.empty());
}

} // namespace
