// Two threads that ask for the description of a keyframed value nobody has asked for yet get one
// description, filled once.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "animation/AnimatedValueDescriber.h"

// A key type of this test alone, so that its descriptions are still unbuilt when the race starts.
struct RaceKey
{
    float a = 0.0f;
    float b = 0.0f;
};
template <>
struct FloatComponents<RaceKey> : FloatMemberComponents<RaceKey, &RaceKey::a, &RaceKey::b>
{
};
META_TYPE_NAME(RaceKey, "RaceKey");
template <>
MetaClassDescription* GetMetaClassDescription<RaceKey>()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    return GetBuiltDescription(&sDescription, &sLockWord, [](MetaClassDescription* d) {
        BeginDescription<RaceKey>(d, "RaceKey", MetaClassDescription::eFlag_NoSizeBlock);
    });
}

namespace
{

TEST(AnimatedValueThreadedTest, ARaceForANewDescriptionFillsItOnce)
{
    std::atomic<int> ready{0};
    MetaClassDescription* seen[2] = {};
    auto ask = [&](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2)
        {
        }
        seen[i] = GetMetaClassDescription<KeyframedValue<RaceKey>>();
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->GetName(), String("KeyframedValue<RaceKey>"));
    int serialiseOperations = 0;
    for (const MetaOperationDescription* op = seen[0]->mMetaOperationsList; op != nullptr; op = op->mpNext)
        serialiseOperations += op->id == eMetaOpId_Serialize ? 1 : 0;
    EXPECT_EQ(serialiseOperations, 1);
    int members = 0;
    for (const MetaMemberDescription* m = seen[0]->mpFirstMember; m != nullptr; m = m->mpNextMember)
        ++members;
    EXPECT_EQ(members, 5);
}

} // namespace
