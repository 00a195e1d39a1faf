// The stored bus holder: its layout record carries one extra byte in its CRC, the stream names the
// holder by that CRC, and a holder read back from it keeps its tree and asset map.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/hashing/CRC.h"
#include "sound/SoundBusDescription.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// The record the standard rule builds from a description, without any type's own operation.
SerializedVersionInfo StandardRecordOf(MetaClassDescription* d)
{
    SerializedVersionInfo record;
    EXPECT_EQ(SerializedVersionInfo::Build(nullptr, d, nullptr, &record), eMetaOp_Succeed);
    return record;
}

// The layout CRC the stream's class list gives a type; 0 when the type is not listed.
uint32_t ListedVersionCrc(const Bytes& stream, uint64_t typeCrc)
{
    const uint32_t classes = ReadU32(stream, 16);
    for (uint32_t i = 0; i < classes; ++i)
        if (ReadU64(stream, 20 + 12 * i) == typeCrc)
            return ReadU32(stream, 28 + 12 * i);
    return 0;
}
} // namespace

TEST(SoundBusHolderStoredForm, OnlyTheHolderFoldsOneMoreByteIntoItsLayoutCrc)
{
    const uint8_t extra = 1;
    struct Case
    {
        MetaClassDescription* description;
        bool extraByte;
    };
    const Case cases[] = {
        {GetMetaClassDescription<SoundBusSystem::BusHolder>(), true},
        {GetMetaClassDescription<SoundBusSystem::BusDescription>(), false},
        {GetMetaClassDescription<AssetCollection>(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description->GetName().c_str());
        const SerializedVersionInfo standard = StandardRecordOf(c.description);
        const SerializedVersionInfo* current = GetSerializedVersionInfo(c.description);
        ASSERT_NE(current, nullptr);
        const uint32_t expected = c.extraByte ? CRC32(standard.mVersionCrc, &extra, 1) : standard.mVersionCrc;
        EXPECT_EQ(current->mVersionCrc, expected);
        if (c.extraByte)
        {
            EXPECT_NE(current->mVersionCrc, standard.mVersionCrc);
        }
        // Everything else is the standard record's.
        EXPECT_EQ(current->mTypeSymbolCrc, standard.mTypeSymbolCrc);
        EXPECT_EQ(current->mbBlocked, standard.mbBlocked);
        ASSERT_EQ(current->mMembers.GetSize(), standard.mMembers.GetSize());
        for (int32_t i = 0; i < standard.mMembers.GetSize(); ++i)
        {
            EXPECT_EQ(current->mMembers[i].mName, standard.mMembers[i].mName);
            EXPECT_EQ(current->mMembers[i].mTypeSymbolCrc, standard.mMembers[i].mTypeSymbolCrc);
            EXPECT_EQ(current->mMembers[i].mbBlocked, standard.mMembers[i].mbBlocked);
        }
    }
}

TEST(SoundBusHolderStoredForm, AWrittenHolderIsListedByItsCrcAndReadsBack)
{
    SoundBusSystem::BusHolder holder;
    holder.masterBus.fVolumedB = -6.0f;
    SoundBusSystem::BusDescription& sfx = holder.masterBus.children[String("sfx")];
    sfx.bEnableLowPass = true;
    sfx.fLowPassFrequencyCutoff = 8000.0f;
    sfx.children[String("music")].fHighPassFrequencyCutoff = 300.0f;
    holder.assetMap[Symbol("door.wav")] = Symbol("sfx");

    int32_t result = 0;
    const Bytes stream = WriteObject(holder, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    MetaClassDescription* d = GetMetaClassDescription<SoundBusSystem::BusHolder>();
    EXPECT_EQ(ListedVersionCrc(stream, d->mHash), GetSerializedVersionInfo(d)->mVersionCrc);

    SoundBusSystem::BusHolder back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_EQ(back.masterBus.fVolumedB, -6.0f);
    ASSERT_EQ(back.masterBus.children.GetSize(), 1);
    SoundBusSystem::BusDescription& sfxBack = back.masterBus.children[String("sfx")];
    EXPECT_TRUE(sfxBack.bEnableLowPass);
    EXPECT_EQ(sfxBack.fLowPassFrequencyCutoff, 8000.0f);
    ASSERT_EQ(sfxBack.children.GetSize(), 1);
    EXPECT_EQ(sfxBack.children[String("music")].fHighPassFrequencyCutoff, 300.0f);
    ASSERT_EQ(back.assetMap.GetSize(), 1);
    EXPECT_EQ(back.assetMap[Symbol("door.wav")], Symbol("sfx"));
}
