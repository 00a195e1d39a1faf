#include <gtest/gtest.h>

#include "address/ResourceAddressString.h"
#include "core/thread/FrameTimer.h"
#include "render/GFXPlatformVertexLayout.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/QXEffectPreload.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "support/TestFolderLocation.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// One entry record: type, three feature words, material key, state words, layout index, time.
void PutEntry(std::vector<uint8_t>& out, uint32_t type, uint32_t feature0, uint64_t materialKey,
              const QXRenderStateBlock& state, int32_t layoutIndex, float time)
{
    PutU32(out, type);
    PutU32(out, feature0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(materialKey));
    PutU32(out, static_cast<uint32_t>(materialKey >> 32));
    for (int i = 0; i < 3; ++i)
        PutU32(out, state.mData[i]);
    PutU32(out, static_cast<uint32_t>(layoutIndex));
    PutF32(out, time);
}

Ptr<DataStream> StreamOf(const std::vector<uint8_t>& bytes)
{
    Ptr<DataStream> stream = CreateMemoryStream(ResourceAddress(), nullptr);
    DataStreamOp op;
    op.mpBuffer = const_cast<uint8_t*>(bytes.data());
    op.mSize = static_cast<uint32_t>(bytes.size());
    op.mOffset = 0;
    EXPECT_TRUE(bytes.empty() || stream->Write(op));
    return stream;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class EffectPreloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mbFeaturesExisted = RenderFeatures::Exists();
        mSavedLevel = RenderFeatures::GetQualityLevel();
        if (!mbFeaturesExisted)
            RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(eRenderQuality_Mid);
        FrameTimer::ResetForTest();
        QXEffectPreload::Shutdown();
        QXEffectPreload::Initialize();
    }
    void TearDown() override
    {
        QXEffectPreload::Shutdown();
        FrameTimer::ResetForTest();
        if (mbFeaturesExisted)
            RenderFeatures::SetQualityLevel(mSavedLevel);
        else
            RenderFeatures::Destroy();
    }

    bool mbFeaturesExisted = false;
    int32_t mSavedLevel = -1;
};
} // namespace

TEST_F(EffectPreloadTest, PackNamesCutTheBaseNameAndAddTheQualityLevel)
{
    const struct
    {
        int32_t level;
        const char* base;
        const char* expected;
    } cases[] = {
        {eRenderQuality_Mid, "town.scene", "town_Mid.qxfxpreloadpack"},
        {eRenderQuality_High, "town.scene", "town_High.qxfxpreloadpack"},
        {eRenderQuality_Mid2, "a.b.scene", "a_Mid2.qxfxpreloadpack"},
        {eRenderQuality_Low, "plain", "plain_Low.qxfxpreloadpack"},
    };
    for (const auto& c : cases)
    {
        RenderFeatures::SetQualityLevel(c.level);
        EXPECT_STREQ(GetEffectPreloadPackName(String(c.base)).c_str(), c.expected) << c.base;
    }
}

TEST_F(EffectPreloadTest, SwitchesStartFromTheirDefaultsAndAnswerFalseWithoutAnInstance)
{
    EXPECT_TRUE(QXEffectPreload::IsRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsAutoRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsRecording());

    QXEffectPreload::SetAutoRecordingEnabled(true);
    QXEffectPreload::SetRecordingEnabled(false);
    QXEffectPreload* first = QXEffectPreload::Get();
    QXEffectPreload::Initialize(); // a second start keeps the instance and its switches
    EXPECT_EQ(QXEffectPreload::Get(), first);
    EXPECT_TRUE(QXEffectPreload::IsAutoRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::PreloadForScene(String("town.scene"), 0.0f));

    QXEffectPreload::Shutdown();
    QXEffectPreload::Shutdown();
    EXPECT_EQ(QXEffectPreload::Get(), nullptr);
    QXEffectPreload::SetAutoRecordingEnabled(true);
    QXEffectPreload::SetRecordingEnabled(true);
    EXPECT_FALSE(QXEffectPreload::IsAutoRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsRecording());
    EXPECT_FALSE(QXEffectPreload::BeginRecording(ResourceAddressString("town.scene")));

    QXEffectPreload::Initialize(); // a new instance starts from the defaults again
    EXPECT_TRUE(QXEffectPreload::IsRecordingEnabled());
    EXPECT_FALSE(QXEffectPreload::IsAutoRecordingEnabled());
}

TEST_F(EffectPreloadTest, RecordingWritesThePackIntoTheUserFolderAndReadsBackByteForByte)
{
    TempFolder userFolder("effect_preload_user");
    TestFolderLocation user(userFolder.mPath, kEffectPreloadRecordLocation);

    QXEffectPreload::SetRecordingEnabled(false);
    EXPECT_FALSE(QXEffectPreload::BeginRecording(ResourceAddressString("town.scene")));
    QXEffectPreload::SetRecordingEnabled(true);
    ASSERT_TRUE(QXEffectPreload::BeginRecording(ResourceAddressString("town.scene")));
    EXPECT_TRUE(QXEffectPreload::IsRecording());
    const std::filesystem::path pack = userFolder.mPath / "town_Mid.qxfxpreloadpack";
    ASSERT_TRUE(std::filesystem::exists(pack));
    // Switching recording off leaves the running recording alone; beginning again is refused.
    QXEffectPreload::SetRecordingEnabled(false);
    EXPECT_TRUE(QXEffectPreload::IsRecording());
    EXPECT_FALSE(QXEffectPreload::BeginRecording(ResourceAddressString("other.scene")));
    QXEffectPreload::SetRecordingEnabled(true);

    GFXPlatformVertexLayout layout;
    layout.mVertexBufferCount = 1;
    layout.mStrides[0] = 12;
    layout.mAttributeCount = 1;
    layout.mAttributes[0] = {0, 2, 0, 0, 0, 0};
    QXRenderStateBlock other;
    QXRenderStateBlock::SetField(other, 0, 1);

    FrameTimer::Advance(0.05f);
    QXEffectPreload::RecordEffect(7, 0x3, 0, 0x1122334455667788ull, QXRenderStateBlock(), nullptr); // first: t 0
    FrameTimer::Advance(0.05f);
    QXEffectPreload::RecordEffect(7, 0x3, 0, 0x1122334455667788ull, QXRenderStateBlock(), nullptr); // same use
    QXEffectPreload::RecordEffect(7, 0x3, 0, 0x1122334455667788ull, other, nullptr);                // other state
    QXEffectPreload::RecordEffect(9, 0, 1, 0, QXRenderStateBlock(), &layout);                       // a layout
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    QXEffectPreload::RecordEffect(11, 0, 0, 0, QXRenderStateBlock(), nullptr); // another level: ignored
    RenderFeatures::SetQualityLevel(eRenderQuality_Mid);

    const std::vector<QXEffectPreloadEntry> entries = QXEffectPreload::Get()->GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mEffectType, 7);
    EXPECT_EQ(entries[0].mTime, 0.0f);
    EXPECT_EQ(entries[1].mRenderState, other);
    EXPECT_NE(entries[2].mpLayout, nullptr);
    EXPECT_NE(entries[2].mpLayout, &layout); // the shared copy

    QXEffectPreload::Update();
    std::vector<uint8_t> expected;
    PutU32(expected, 0x87E10AD3u);
    PutU32(expected, 3);
    PutU32(expected, 1);
    for (uint32_t word : {0u, 1u, 1u, 0u, 12u, 0u, 2u, 0u, 0u, 0u, 0u})
        PutU32(expected, word);
    PutEntry(expected, 7, 0x3, 0x1122334455667788ull, QXRenderStateBlock(), -1, 0.0f);
    PutEntry(expected, 7, 0x3, 0x1122334455667788ull, other, -1, entries[1].mTime);
    std::vector<uint8_t> third;
    PutEntry(third, 9, 0, 0, QXRenderStateBlock(), 0, entries[2].mTime);
    third[4 + 5] = 0x40; // dynamic feature 0 is feature 46: bit 14 of word 1
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_GT(entries[1].mTime, 0.0f);
    EXPECT_EQ(FileBytes(pack), expected);

    QXEffectPreload::EndRecording();
    EXPECT_FALSE(QXEffectPreload::IsRecording());
    EXPECT_TRUE(QXEffectPreload::Get()->GetEntries().empty());
    EXPECT_EQ(FileBytes(pack), expected);
    // The pack reads back whole.
    EXPECT_TRUE(QXEffectPreload::Read(StreamOf(expected), 0.0f, QXEffectPreload::kPriorityLow, false));
}

TEST_F(EffectPreloadTest, RecordingRefusesNamesThatLeaveTheUserFolder)
{
    TempFolder userFolder("effect_preload_names");
    TestFolderLocation user(userFolder.mPath, kEffectPreloadRecordLocation);
    for (const char* name : {"../town.scene", "a/b.scene", "a\\b.scene", "x..y.scene", ""})
    {
        ResourceAddressString address;
        address.mScheme = ResourceAddress::eScheme_None;
        address.mName = String(name);
        EXPECT_FALSE(QXEffectPreload::BeginRecording(address)) << name;
        EXPECT_FALSE(QXEffectPreload::IsRecording()) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(userFolder.mPath));
}

// A recording lands in the user folder; the scene's bare name then finds it there among the
// resource locations, and a scene without a pack preloads nothing.
TEST_F(EffectPreloadTest, APackIsPreloadedByTheScenesBareNameFromTheUserFolder)
{
    TempFolder userFolder("effect_preload_bare");
    TestFolderLocation user(userFolder.mPath, kEffectPreloadRecordLocation);
    ASSERT_TRUE(QXEffectPreload::BeginRecording(ResourceAddressString("harbour.scene")));
    QXEffectPreload::RecordEffect(3, 0x1, 0, 0, QXRenderStateBlock(), nullptr);
    QXEffectPreload::EndRecording();
    ASSERT_EQ(FileBytes(userFolder.mPath / "harbour_Mid.qxfxpreloadpack").size(), 12u + kEffectPreloadEntrySize);

    EXPECT_TRUE(QXEffectPreload::PreloadPackage(ResourceAddressString("harbour.scene"), 0.0f,
                                                QXEffectPreload::kPriorityNormal, false));
    EXPECT_FALSE(QXEffectPreload::PreloadPackage(ResourceAddressString("nowhere.scene"), 0.0f,
                                                 QXEffectPreload::kPriorityNormal, false));
    // Another quality level has a pack of its own, not recorded yet.
    RenderFeatures::SetQualityLevel(eRenderQuality_High);
    EXPECT_FALSE(QXEffectPreload::PreloadPackage(ResourceAddressString("harbour.scene"), 0.0f,
                                                 QXEffectPreload::kPriorityNormal, false));
}

TEST_F(EffectPreloadTest, ReadingStopsAtMalformedPacks)
{
    const auto header = [](uint32_t magic, uint32_t entries, uint32_t layouts) {
        std::vector<uint8_t> bytes;
        PutU32(bytes, magic);
        PutU32(bytes, entries);
        PutU32(bytes, layouts);
        return bytes;
    };
    const auto layoutHead = [](std::vector<uint8_t> bytes, uint32_t attributes, uint32_t strides) {
        for (uint32_t word : {0u, attributes, strides, 0u})
            PutU32(bytes, word);
        return bytes;
    };
    std::vector<uint8_t> good = header(0x87E10AD3u, 1, 0);
    PutEntry(good, 3, 0x1, 0, QXRenderStateBlock(), 5, 1.0f); // layout index not below L: no layout
    std::vector<uint8_t> badType = header(0x87E10AD3u, 1, 0);
    PutEntry(badType, 141, 0, 0, QXRenderStateBlock(), -1, 0.0f);
    std::vector<uint8_t> negativeType = header(0x87E10AD3u, 1, 0);
    PutEntry(negativeType, 0xFFFFFFFFu, 0, 0, QXRenderStateBlock(), -1, 0.0f);
    std::vector<uint8_t> truncated = header(0x87E10AD3u, 2, 0);
    PutEntry(truncated, 3, 0, 0, QXRenderStateBlock(), -1, 0.0f);
    truncated.resize(truncated.size() + 20, 0);
    std::vector<uint8_t> truncatedLayout = layoutHead(header(0x87E10AD3u, 0, 1), 1, 1);
    truncatedLayout.resize(truncatedLayout.size() + 8, 0);

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool expected;
    } cases[] = {
        {"good", good, true},
        {"empty recording", header(0x87E10AD3u, 0, 0), true},
        {"no bytes", {}, false},
        {"wrong magic", header(0x12345678u, 0, 0), false},
        {"33 attributes", layoutHead(header(0x87E10AD3u, 0, 1), 33, 0), false},
        {"17 strides", layoutHead(header(0x87E10AD3u, 0, 1), 0, 17), false},
        {"truncated layout", truncatedLayout, false},
        {"effect type 141", badType, false},
        {"negative effect type", negativeType, false},
        {"truncated entry", truncated, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXEffectPreload::Read(StreamOf(c.bytes), 0.0f, QXEffectPreload::kPriorityNormal, true), c.expected)
            << c.what;
}

TEST(EffectPreloadPriority, NamesOfThePriorities)
{
    const std::pair<int32_t, const char*> cases[] = {
        {-1, "LOW"}, {0, "NORMAL"}, {1, "CRITICAL"}, {2, "Unknown"}, {-2, "Unknown"}};
    for (const auto& [priority, name] : cases)
        EXPECT_STREQ(QXEffectPreload::GetPriorityName(priority), name) << priority;
}
