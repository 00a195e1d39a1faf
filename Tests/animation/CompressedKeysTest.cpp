// Packed key tracks: which blocks a track frees, and copies that own what they must release.

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

TEST(CompressedKeysTest, NewTracksAreEmptyAndDescribed)
{
    MetaClassDescription* d = GetMetaClassDescription<CompressedKeys<String>>();
    EXPECT_EQ(d->GetName(), String("CompressedKeys<String>"));
    EXPECT_EQ(d->GetOperation(eMetaOpId_Serialize), nullptr);
    auto* made = static_cast<CompressedKeys<String>*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mNumKeys, 0);
    EXPECT_EQ(made->mpValues, nullptr);
    EXPECT_EQ(made->Clone(), nullptr);
    d->Delete(made);
}

TEST(CompressedKeysTest, CopiesOwnTheirBlocksAndTexts)
{
    CompressedKeys<String> original;
    original.mName = Symbol("packed");
    ASSERT_TRUE(original.AllocateKeys(5));
    for (uint16_t i = 0; i < 5; ++i)
    {
        original.mpValues[i] = String(std::to_string(i * 1000000).c_str());
        original.mpTimes[i] = static_cast<float>(i);
    }
    original.mpModes[1] = 0xA5;
    CompressedKeys<String> copy(original);
    EXPECT_EQ(copy.mName, original.mName);
    ASSERT_EQ(copy.mNumKeys, 5);
    EXPECT_NE(copy.mpValues, original.mpValues);
    EXPECT_NE(copy.mpTimes, original.mpTimes);
    EXPECT_NE(copy.mpModes, original.mpModes);
    EXPECT_EQ(copy.mOwnership, 7);
    original.mpValues[4] = String("changed");
    EXPECT_EQ(copy.mpValues[4], String("4000000"));
    EXPECT_EQ(copy.mpTimes[3], 3.0f);
    EXPECT_EQ(copy.mpModes[1], 0xA5);

    CompressedKeys<String> assigned;
    assigned = copy;
    assigned = assigned;
    EXPECT_EQ(assigned.mpValues[0], String("0"));
    EXPECT_EQ(assigned.mNumKeys, 5);
}

TEST(CompressedKeysTest, BorrowedBlocksAreSharedAndNeverFreed)
{
    float times[3] = {0, 1, 2};
    uint8_t modes[1] = {0x1B};
    float values[3] = {5, 6, 7};
    {
        CompressedKeys<float> borrowed;
        borrowed.mpValues = values;
        borrowed.mpTimes = times;
        borrowed.mpModes = modes;
        borrowed.mNumKeys = 3;
        const CompressedKeys<float> copy(borrowed);
        EXPECT_EQ(copy.mpValues, values);
        EXPECT_EQ(copy.mpTimes, times);
        EXPECT_EQ(copy.mpModes, modes);
        EXPECT_EQ(copy.mOwnership, 0);
    }
    // Both tracks are gone and the borrowed blocks are intact.
    EXPECT_EQ(values[2], 7.0f);
    EXPECT_EQ(modes[0], 0x1B);

    // Borrowed texts are released by the track that holds them, so a copy takes its own.
    alignas(String) unsigned char storage[2 * sizeof(String)];
    auto* texts = new (storage) String[2]{String("a long enough text to leave the inline buffer"), String("b")};
    CompressedKeys<String> holder;
    holder.mpValues = texts;
    holder.mNumKeys = 2;
    {
        const CompressedKeys<String> copy(holder);
        EXPECT_NE(copy.mpValues, texts);
        EXPECT_EQ(copy.mOwnership, CompressedKeys<String>::eOwnsValues);
        EXPECT_EQ(copy.mpValues[0], texts[0]);
    }
    EXPECT_EQ(texts[1], String("b"));
}

} // namespace
