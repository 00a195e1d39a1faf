// The stored bus snapshot and snapshot suite: descriptions, bytes on the wire (fade time, then the
// volumes in a block; the suite's named snapshots in a block, in key order) and round trips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "resources/HandleTypeSupport.h"
#include "sound/SoundBusSnapshot.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using SoundBusSnapshot::Snapshot;
using SoundBusSnapshot::SnapshotSuite;

std::vector<std::string> SnapshotMembersOf(MetaClassDescription* d)
{
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str());
    return members;
}

uint32_t SnapshotFloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A size block: the size counts its own four bytes.
Bytes SnapshotBlock(const Bytes& inside)
{
    ByteWriter w;
    w.U32(static_cast<uint32_t>(inside.size() + 4)).Append(inside);
    return w.mBytes;
}

struct BusVolume
{
    const char* bus;
    float volume;
};

// The entries sorted as the map stores them: by the Symbols' values.
std::vector<BusVolume> InKeyOrder(std::vector<BusVolume> volumes)
{
    std::sort(volumes.begin(), volumes.end(),
              [](const BusVolume& a, const BusVolume& b) { return Symbol(a.bus).GetCRC() < Symbol(b.bus).GetCRC(); });
    return volumes;
}

Handle<Snapshot> SnapshotNamed(const char* name)
{
    return Handle<Snapshot>(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator));
}
} // namespace

class SoundSnapshotStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(SoundSnapshotStoredFormTest, DescriptionsNameTheirExtensionsAndMembers)
{
    struct Case
    {
        MetaClassDescription* description;
        const char* name;
        const char* extension;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {GetMetaClassDescription<Snapshot>(),
         "SoundBusSnapshot::Snapshot",
         "bussnapshot",
         {"mfFadeTime:float", "mBusVolumes:Map<Symbol,float,less<Symbol>>"}},
        {GetMetaClassDescription<SnapshotSuite>(),
         "SoundBusSnapshot::SnapshotSuite",
         "snapshotsuite",
         {"mSnapshotMap:Map<Symbol,Handle<SoundBusSnapshot::Snapshot>,less<Symbol>>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.description, nullptr);
        EXPECT_STREQ(c.description->GetName().c_str(), c.name);
        EXPECT_STREQ(c.description->mpExt, c.extension);
        EXPECT_EQ(FindMetaClassDescriptionByExtension(c.extension), c.description);
        EXPECT_EQ(c.description->mFlags & MetaClassDescription::eFlag_Handle, 0u);
        EXPECT_EQ(SnapshotMembersOf(c.description), c.members);
    }
}

TEST_F(SoundSnapshotStoredFormTest, ASnapshotStoresItsFadeTimeThenItsVolumesInKeyOrder)
{
    struct Case
    {
        const char* name;
        float fadeTime;
        std::vector<BusVolume> volumes;
    };
    const Case cases[] = {
        {"no volumes", 1.0f, {}},
        {"one volume", 0.25f, {{"music", 0.5f}}},
        {"several volumes", 3.0f, {{"sfx", 0.0f}, {"voice", 1.0f}, {"ambient", 0.75f}, {"music", -0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Snapshot written;
        written.mfFadeTime = c.fadeTime;
        for (const BusVolume& v : c.volumes)
            written.mBusVolumes[Symbol(v.bus)] = v.volume;

        ByteWriter entries;
        entries.U32(static_cast<uint32_t>(c.volumes.size()));
        for (const BusVolume& v : InKeyOrder(c.volumes))
            entries.U64(Symbol(v.bus).GetCRC()).U32(SnapshotFloatBits(v.volume));
        ByteWriter expected;
        expected.U32(SnapshotFloatBits(c.fadeTime)).Append(SnapshotBlock(entries.mBytes));

        int32_t result = 0;
        const Bytes stream = WriteObject(written, &result);
        EXPECT_EQ(result, eMetaOp_Succeed);
        EXPECT_EQ(DefaultSection(stream), expected.mBytes);

        Snapshot back;
        back.mfFadeTime = -1.0f;
        EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_EQ(SnapshotFloatBits(back.mfFadeTime), SnapshotFloatBits(c.fadeTime));
        ASSERT_EQ(back.mBusVolumes.GetSize(), static_cast<int32_t>(c.volumes.size()));
        for (const BusVolume& v : c.volumes)
            EXPECT_EQ(SnapshotFloatBits(back.mBusVolumes[Symbol(v.bus)]), SnapshotFloatBits(v.volume)) << v.bus;
    }
}

TEST_F(SoundSnapshotStoredFormTest, ASuiteStoresEachSnapshotByItsName)
{
    const char* const keys[] = {"calm", "tense", "combat"};
    const char* const names[] = {"calm.bussnapshot", "tense.bussnapshot", "calm.bussnapshot"};
    SnapshotSuite written;
    for (size_t i = 0; i < std::size(keys); ++i)
        written.mSnapshotMap[Symbol(keys[i])] = SnapshotNamed(names[i]);

    std::vector<size_t> order = {0, 1, 2};
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return Symbol(keys[a]).GetCRC() < Symbol(keys[b]).GetCRC(); });
    ByteWriter entries;
    entries.U32(3);
    for (size_t i : order)
        entries.U64(Symbol(keys[i]).GetCRC()).U64(Symbol(names[i]).GetCRC());

    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(stream), SnapshotBlock(entries.mBytes));

    SnapshotSuite back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mSnapshotMap.GetSize(), 3);
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(back.mSnapshotMap[Symbol(keys[i])].GetObjectName(), Symbol(names[i])) << keys[i];
}

TEST_F(SoundSnapshotStoredFormTest, ANewSnapshotHasItsDefaultsAndZeroWorkingState)
{
    MetaClassDescription* d = GetMetaClassDescription<Snapshot>();
    ASSERT_NE(d->mpVTable, nullptr);
    alignas(Snapshot) unsigned char storage[sizeof(Snapshot)];
    std::memset(storage, 0x5A, sizeof(storage));
    d->mpVTable->mpConstruct(storage);
    auto* made = reinterpret_cast<Snapshot*>(storage);
    EXPECT_EQ(made->mfFadeTime, 1.0f);
    EXPECT_EQ(made->mBusVolumes.GetSize(), 0);
    EXPECT_EQ(made->mWorkingState[0], 0u);
    EXPECT_EQ(made->mWorkingState[1], 0u);
    d->mpVTable->mpDestroy(storage);
}

TEST_F(SoundSnapshotStoredFormTest, NamingASnapshotOrASuiteChangesNothing)
{
    Snapshot snapshot;
    snapshot.mfFadeTime = 2.0f;
    snapshot.mBusVolumes[Symbol("sfx")] = 0.5f;
    SnapshotSuite suite;
    suite.mSnapshotMap[Symbol("calm")] = SnapshotNamed("calm.bussnapshot");

    EXPECT_EQ(PerformMetaOperation(&snapshot, GetMetaClassDescription<Snapshot>(), nullptr, eMetaOpId_SetObjectName,
                                   nullptr, nullptr),
              eMetaOp_Succeed);
    EXPECT_EQ(PerformMetaOperation(&suite, GetMetaClassDescription<SnapshotSuite>(), nullptr, eMetaOpId_SetObjectName,
                                   nullptr, nullptr),
              eMetaOp_Succeed);
    EXPECT_EQ(snapshot.mfFadeTime, 2.0f);
    ASSERT_EQ(snapshot.mBusVolumes.GetSize(), 1);
    EXPECT_EQ(snapshot.mBusVolumes[Symbol("sfx")], 0.5f);
    ASSERT_EQ(suite.mSnapshotMap.GetSize(), 1);
    EXPECT_EQ(suite.mSnapshotMap[Symbol("calm")].GetObjectName(), Symbol("calm.bussnapshot"));
}
