// Threads that ask at once for the descriptions of handle mixers nobody has asked for yet get one
// description per type, fully built once.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "animation/HandleMixer.h"
#include "chore/Chore.h"
#include "dlg/Dlg.h"
#include "properties/PropertySet.h"

namespace
{

using MixerDescriptionGetter = MetaClassDescription* (*)();

// The mixers' descriptions are built on first request only, so these are still unbuilt when the
// race starts.
const MixerDescriptionGetter kRacedMixerDescriptions[] = {
    &GetMetaClassDescription<AnimationMixer<Handle<Chore>>>,
    &GetMetaClassDescription<AnimationMixer<Handle<Dlg>>>,
    &GetMetaClassDescription<AnimationMixer<Handle<PropertySet>>>,
    &GetMetaClassDescription<AnimationMixer<Handle<AnimOrChore>>>,
};
const char* const kRacedMixerNames[] = {
    "AnimationMixer<Handle<Chore>>",
    "AnimationMixer<Handle<Dlg>>",
    "AnimationMixer<Handle<PropertySet>>",
    "AnimationMixer<Handle<AnimOrChore>>",
};
constexpr int kRacedTypes = static_cast<int>(std::size(kRacedMixerDescriptions));

TEST(HandleMixerThreadedTest, ThreadsDescribingTheSameMixersAtOnceGetOneDescriptionEach)
{
    constexpr int kThreads = 6;
    std::atomic<int> ready{0};
    std::vector<std::vector<MetaClassDescription*>> seen(kThreads, std::vector<MetaClassDescription*>(kRacedTypes));
    auto ask = [&](int thread) {
        ready.fetch_add(1);
        while (ready.load() < kThreads)
        {
        }
        // Each thread walks the types from its own starting point, so every type is raced.
        for (int i = 0; i < kRacedTypes; ++i)
        {
            const int type = (i + thread) % kRacedTypes;
            seen[thread][type] = kRacedMixerDescriptions[type]();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(ask, t);
    for (std::thread& thread : threads)
        thread.join();

    for (int type = 0; type < kRacedTypes; ++type)
    {
        SCOPED_TRACE(kRacedMixerNames[type]);
        MetaClassDescription* description = seen[0][type];
        ASSERT_NE(description, nullptr);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][type], description);
        EXPECT_EQ(description->GetName(), String(kRacedMixerNames[type]));
        int members = 0;
        for (const MetaMemberDescription* m = description->mpFirstMember; m != nullptr; m = m->mpNextMember)
        {
            ++members;
            EXPECT_STREQ(m->mpName, "Baseclass_AnimationValueInterfaceBase");
            EXPECT_EQ(m->mFlags & MetaMemberDescription::eFlag_BaseClass, MetaMemberDescription::eFlag_BaseClass);
        }
        EXPECT_EQ(members, 1);
        EXPECT_EQ(description->mMetaOperationsList, nullptr);
    }
}

} // namespace
