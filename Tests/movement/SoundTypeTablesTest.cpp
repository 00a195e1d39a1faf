// The stored layouts of the sound records the engine registers at start-up: the typed event names,
// the ambience's event context, both footstep banks and the event bank map, each member in stored
// order with its type and flags, and the operations these records answer.

#include <gtest/gtest.h>

#include "core/math/TRange.h"
#include "meta/MetaOperations.h"
#include "movement/FootSteps.h"
#include "movement/FootstepContainers.h"
#include "movement/Footsteps2.h"
#include "resources/HandleTypeSupport.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundEventBankMap.h"
#include "sound/SoundEventName.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
using SoundList = DCArray<Handle<SoundData>>;

TEST(SoundTypeTablesTest, EveryRecordListsItsMembersInStoredOrder)
{
    constexpr uint32_t kBase = MetaMemberDescription::eFlag_BaseClass;
    const RecordExpectation records[] = {
        {&GetMetaClassDescription<SoundEventName<2>>,
         "SoundEventName<2>",
         nullptr,
         {{"Baseclass_SoundEventNameBase", &GetMetaClassDescription<SoundEventNameBase>, kBase}}},
        {&GetMetaClassDescription<SoundEventName<0>>,
         "SoundEventName<0>",
         nullptr,
         {{"Baseclass_SoundEventNameBase", &GetMetaClassDescription<SoundEventNameBase>, kBase}}},
        // "mEventname" with a lower-case n: the stored name differs from the footstep bank's.
        {&GetMetaClassDescription<SoundAmbience::EventContext>,
         "SoundAmbience::EventContext",
         nullptr,
         {
             {"mEventname", &GetMetaClassDescription<SoundEventName<0>>, 0},
             {"mPlayChance", &GetMetaClassDescription<float>, 0},
             {"mSilentTimeRange", &GetMetaClassDescription<TRange<float>>, 0},
             {"mPlayTimeRange", &GetMetaClassDescription<TRange<float>>, 0},
             {"mVolumeRangedB", &GetMetaClassDescription<TRange<float>>, 0},
             {"mVolumeFadeTimeRange", &GetMetaClassDescription<TRange<float>>, 0},
         }},
        {&GetMetaClassDescription<FootSteps::FootstepBank>,
         "FootSteps::FootstepBank",
         nullptr,
         {
             {"mSounds", &GetMetaClassDescription<SoundList>, 0},
             {"mMaterialFootsteps", &GetMetaClassDescription<Map<SoundFootsteps::EnumMaterial, SoundList>>, 0},
         }},
        {&GetMetaClassDescription<Footsteps2::FootstepBank>,
         "Footsteps2::FootstepBank",
         nullptr,
         {
             {"mEventName", &GetMetaClassDescription<SoundEventName<0>>, 0},
             {"mMaterialMap", &GetMetaClassDescription<Map<SoundFootsteps::EnumMaterial, SoundEventName<0>>>, 0},
         }},
        {&GetMetaClassDescription<SoundEventBankMap>,
         "SoundEventBankMap",
         "soundeventbankmap",
         {
             {"mBankMap", &GetMetaClassDescription<Map<String, DCArray<String>>>, 0},
             {"mbLoadAllBanksGlobally", &GetMetaClassDescription<bool>, 0},
         }},
    };
    for (const RecordExpectation& record : records)
        ExpectRecordDescription(record);
}

// Two names are compared through their base: the same event GUID is the same event, whichever kind
// of name holds it.
TEST(SoundTypeTablesTest, TypedEventNamesCompareByTheirBase)
{
    struct Row
    {
        const char* first;
        const char* second;
        bool equal;
    };
    const Row rows[] = {
        {"{aaaa}", "{aaaa}", true},
        {"{aaaa}", "{bbbb}", false},
        {"", "", true},
        {"", "{aaaa}", false},
    };
    for (const Row& row : rows)
    {
        SoundEventName<0> a0, b0;
        SoundEventName<2> a2, b2;
        a0.mEventGuid = a2.mEventGuid = Symbol(row.first);
        b0.mEventGuid = b2.mEventGuid = Symbol(row.second);
        MetaOperationEquivalence same0;
        same0.mpOther = &b0;
        ASSERT_EQ(PerformMetaOperation(&a0, GetMetaClassDescription<SoundEventName<0>>(), nullptr,
                                       eMetaOpId_Equivalence, nullptr, &same0),
                  eMetaOp_Succeed);
        EXPECT_EQ(same0.mbEqual, row.equal) << row.first << " / " << row.second;
        MetaOperationEquivalence same2;
        same2.mpOther = &b2;
        ASSERT_EQ(PerformMetaOperation(&a2, GetMetaClassDescription<SoundEventName<2>>(), nullptr,
                                       eMetaOpId_Equivalence, nullptr, &same2),
                  eMetaOp_Succeed);
        EXPECT_EQ(same2.mbEqual, row.equal) << row.first << " / " << row.second;
    }
}

// Naming a loaded bank map succeeds and leaves the map as it was.
TEST(SoundTypeTablesTest, NamingABankMapChangesNothingInIt)
{
    SoundEventBankMap map;
    map.mBankMap[String("Music")].Push(String("MusicBank"));
    map.mbLoadAllBanksGlobally = true;
    String name("score.soundeventbankmap");
    EXPECT_EQ(PerformMetaOperation(&map, GetMetaClassDescription<SoundEventBankMap>(), nullptr, eMetaOpId_SetObjectName,
                                   nullptr, &name),
              eMetaOp_Succeed);
    ASSERT_EQ(map.mBankMap.size(), 1u);
    ASSERT_EQ(map.mBankMap.begin()->second.GetSize(), 1);
    EXPECT_STREQ(map.mBankMap.begin()->first.c_str(), "Music");
    EXPECT_STREQ(map.mBankMap.begin()->second[0].c_str(), "MusicBank");
    EXPECT_TRUE(map.mbLoadAllBanksGlobally);
}
} // namespace
