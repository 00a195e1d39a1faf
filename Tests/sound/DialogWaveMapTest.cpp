// Dialog bank wave maps: the stored wave map ("bankwavemap"), the loaded tables shared between the
// owners of one bank, the wave search (the owner's banks first, then everyone's in key order) and the
// key of a voice line's wave.

#include <gtest/gtest.h>

#include <string>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "sound/DialogWaveMap.h"
#include "sound/SoundContainers.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
SoundBankWaveMap WaveMapOf(std::initializer_list<std::pair<const char*, float>> waves)
{
    SoundBankWaveMap map;
    for (const auto& [file, seconds] : waves)
        map.mWaveMap[Symbol(file)] = SoundBankWaveMapEntry{seconds, String(file)};
    return map;
}

TEST(DialogWaveMapTest, TheWaveMapIsAResourceOfItsEntries)
{
    StartSerialisation();
    MetaClassDescription* d = GetMetaClassDescription<SoundBankWaveMap>();
    EXPECT_STREQ(d->mpExt, "bankwavemap");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("bankwavemap"), d);
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mWaveMap");
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    MetaClassDescription* entry = GetMetaClassDescription<SoundBankWaveMapEntry>();
    ASSERT_NE(entry->mpFirstMember, nullptr);
    EXPECT_STREQ(entry->mpFirstMember->mpName, "fLengthSeconds");
    ASSERT_NE(entry->mpFirstMember->mpNextMember, nullptr);
    EXPECT_STREQ(entry->mpFirstMember->mpNextMember->mpName, "strFileName");

    SoundBankWaveMap written = WaveMapOf({{"1234.wav", 2.5f}, {"hello.wav", 0.75f}});
    EXPECT_EQ(PerformMetaOperation(&written, d, nullptr, eMetaOpId_SetObjectName, nullptr, nullptr), eMetaOp_Succeed);
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    SoundBankWaveMap back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mWaveMap.GetSize(), 2);
    EXPECT_EQ(back.mWaveMap[Symbol("1234.wav")].fLengthSeconds, 2.5f);
    EXPECT_STREQ(back.mWaveMap[Symbol("hello.wav")].strFileName.c_str(), "hello.wav");
}

TEST(DialogWaveMapTest, OwnersOfOneBankShareOneTableUntilTheLastLetsGo)
{
    DialogWaveMap map;
    const SoundBankWaveMap first = WaveMapOf({{"a.wav", 1.0f}});
    const SoundBankWaveMap second = WaveMapOf({{"a.wav", 9.0f}});
    map.AddBank(Symbol("Alice"), Symbol("lines.bank"), first);
    map.AddBank(Symbol("Bob"), Symbol("lines.bank"), second); // the table Alice loaded is shared
    const DialogWaveMap::WaveTable* table = map.GetTable(Symbol("Alice"), Symbol("lines.bank"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(map.GetTable(Symbol("Bob"), Symbol("lines.bank")), table);
    EXPECT_EQ(map.FindWave(Symbol("Bob"), Symbol("a.wav"))->fLengthSeconds, 1.0f);

    EXPECT_TRUE(map.RemoveBank(Symbol("Alice"), Symbol("lines.bank")));
    EXPECT_FALSE(map.RemoveBank(Symbol("Alice"), Symbol("lines.bank")));
    EXPECT_EQ(map.GetTable(Symbol("Bob"), Symbol("lines.bank")), table); // Bob still holds it
    map.RemoveOwner(Symbol("Bob"));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.FindWave(Symbol(), Symbol("a.wav")), nullptr);

    // With no owner left, a new load copies the bank's map again.
    map.AddBank(Symbol("Carol"), Symbol("lines.bank"), second);
    EXPECT_EQ(map.FindWave(Symbol("Carol"), Symbol("a.wav"))->fLengthSeconds, 9.0f);
}

TEST(DialogWaveMapTest, TheOwnersBanksAreSearchedFirstThenEveryOwnerInKeyOrder)
{
    DialogWaveMap map;
    const char* const owners[] = {"Alice", "Bob", "Carol"};
    for (int i = 0; i < 3; ++i)
        map.AddBank(Symbol(owners[i]), Symbol((std::string(owners[i]) + ".bank").c_str()),
                    WaveMapOf({{"shared.wav", static_cast<float>(i + 1)}, {owners[i], 10.0f + i}}));
    const char* firstInKeyOrder = owners[0];
    for (const char* owner : owners)
    {
        if (Symbol(owner) < Symbol(firstInKeyOrder))
            firstInKeyOrder = owner;
    }
    const float firstLength = map.FindWave(Symbol(firstInKeyOrder), Symbol("shared.wav"))->fLengthSeconds;

    struct Case
    {
        const char* owner;
        const char* wave;
        float seconds; // < 0: not found
    };
    const Case cases[] = {
        {"Bob", "shared.wav", 2.0f},           // the owner's own bank first
        {"Carol", "shared.wav", 3.0f},         //
        {"", "shared.wav", firstLength},       // no owner: owners in key order
        {"Nobody", "shared.wav", firstLength}, // an unknown owner searches everyone
        {"Alice", "Carol", 12.0f},             // not in the owner's banks: another owner's
        {"Bob", "missing.wav", -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.owner) + " " + c.wave);
        const SoundBankWaveMapEntry* entry = map.FindWave(Symbol(c.owner), Symbol(c.wave));
        if (c.seconds < 0.0f)
        {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->fLengthSeconds, c.seconds);
    }
}

TEST(DialogWaveMapTest, AWaveKeyIsTheWaveOrTheLinesNumberedWave)
{
    EXPECT_EQ(MakeWaveKey(Symbol("hello.wav"), 1234), Symbol("hello.wav"));
    EXPECT_EQ(MakeWaveKey(Symbol(), 1234), Symbol("1234.wav"));
    EXPECT_EQ(MakeWaveKey(Symbol(), 0), Symbol("0.wav"));
    EXPECT_EQ(MakeWaveKey(Symbol(), -7), Symbol("-7.wav"));
}
} // namespace
