// Stored forms of the agent map, locomotion and audio records as the engine's meta stream writer
// makes them, read back; cut and hostile streams refuse cleanly.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chore/AgentMap.h"
#include "movement/LocomotionDB.h"
#include "sound/AudioData.h"
#include "sound/VoiceData.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// The default-section bytes the writer should make, built by hand.
struct Expected
{
    ByteWriter mWriter;

    Expected& F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        mWriter.U32(bits);
        return *this;
    }
    Expected& I32(int32_t value)
    {
        mWriter.U32(static_cast<uint32_t>(value));
        return *this;
    }
    Expected& Bool(bool value)
    {
        mWriter.U8(value ? '1' : '0');
        return *this;
    }
    Expected& U64(uint64_t value)
    {
        mWriter.U64(value);
        return *this;
    }
    // A member in a size block: the size counts its own four bytes.
    Expected& Block(const Expected& inside)
    {
        mWriter.U32(static_cast<uint32_t>(inside.mWriter.mBytes.size() + 4)).Append(inside.mWriter.mBytes);
        return *this;
    }
    Expected& Text(const char* text)
    {
        mWriter.Text(text);
        return *this;
    }
    Expected& Then(const Expected& more)
    {
        mWriter.Append(more.mWriter.mBytes);
        return *this;
    }
    const Bytes& Get() const { return mWriter.mBytes; }
};

Expected TextBlock(const char* text)
{
    return Expected().Block(Expected().Text(text));
}

Expected StringSetBlock(const std::vector<const char*>& texts)
{
    Expected inside;
    inside.I32(static_cast<int32_t>(texts.size()));
    for (const char* text : texts)
        inside.Text(text);
    return Expected().Block(inside);
}

// The stream with `extra` appended to its default section (the section size grows with it).
Bytes WithMoreInDefaultSection(const Bytes& stream, const Bytes& extra)
{
    const uint32_t classes = ReadU32(stream, 16);
    const size_t header = 20 + 12 * static_cast<size_t>(classes);
    const uint32_t size = ReadU32(stream, 4);
    Bytes out(stream.begin(), stream.begin() + static_cast<long>(header + size));
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), stream.begin() + static_cast<long>(header + size), stream.end());
    const uint32_t grown = size + static_cast<uint32_t>(extra.size());
    std::memcpy(out.data() + 4, &grown, 4);
    return out;
}

// Reads a VoiceData from a source that outlives the read, as a file does: its packet stream reads
// from that source afterwards.
int32_t ReadVoice(const ByteSource& source, VoiceData& voice)
{
    MetaStream stream;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &voice, GetMetaClassDescription<VoiceData>());
}

Bytes PacketBytes(const VoiceData& voice)
{
    return voice.mpPacketStream ? StreamBytes(voice.mpPacketStream) : Bytes();
}

AudioData SampleAudio()
{
    AudioData audio;
    audio.mFilename = "line_042.wav";
    audio.mLength = 2.75f;
    return audio;
}

VoiceData SampleVoice()
{
    VoiceData voice;
    voice.mbEncrypted = true;
    voice.mLength = 1.5f;
    voice.mAllPacketsSize = 96;
    voice.mPacketSamples = 320;
    voice.mSampleRate = 16000;
    voice.mMode = 2;
    for (int position : {0, 38, 71})
        voice.mPacketPositions.Push(position);
    return voice;
}

LocomotionDB::AnimationInfo SampleAnimation()
{
    LocomotionDB::AnimationInfo info;
    info.mu64TimeStamp = 0x0102030405060708ull;
    info.mzName = "walk_start";
    info.meCategory = LocomotionDB::Category_TurnAndStart;
    info.mfDuration = 1.25f;
    info.mfStartSpeed = 0.5f;
    info.mfEndSpeed = 1.5f;
    info.mfTurnAngle = -90.0f;
    info.mfMoveDistance = 2.0f;
    info.mbMoveStart = true;
    info.mbMove = true;
    info.mbTurnLeft = true;
    info.mbTurn = true;
    return info;
}

AgentMap SampleAgentMap()
{
    AgentMap map;
    AgentMap::AgentMapEntry& entry = map.maAgents[String("Guard")];
    entry.mzName = "Guard";
    entry.mzActor = "actor_guard";
    entry.mazModels.insert(String("guard_body.d3dmesh"));
    entry.mazModels.insert(String("guard_head.d3dmesh"));
    entry.mazGuides.insert(String("guide_stern"));
    return map;
}

void ExpectSameAnimation(const LocomotionDB::AnimationInfo& a, const LocomotionDB::AnimationInfo& b)
{
    EXPECT_EQ(a.mu64TimeStamp, b.mu64TimeStamp);
    EXPECT_EQ(a.mzName, b.mzName);
    EXPECT_EQ(a.meCategory, b.meCategory);
    EXPECT_EQ(a.mfDuration, b.mfDuration);
    EXPECT_EQ(a.mfStartSpeed, b.mfStartSpeed);
    EXPECT_EQ(a.mfEndSpeed, b.mfEndSpeed);
    EXPECT_EQ(a.mfTurnAngle, b.mfTurnAngle);
    EXPECT_EQ(a.mfMoveDistance, b.mfMoveDistance);
    EXPECT_EQ(a.mbMoveStart, b.mbMoveStart);
    EXPECT_EQ(a.mbMoveStop, b.mbMoveStop);
    EXPECT_EQ(a.mbMove, b.mbMove);
    EXPECT_EQ(a.mbTurnLeft, b.mbTurnLeft);
    EXPECT_EQ(a.mbTurnRight, b.mbTurnRight);
    EXPECT_EQ(a.mbTurn, b.mbTurn);
}

void ExpectSameVoiceMembers(const VoiceData& a, const VoiceData& b)
{
    EXPECT_EQ(a.mbEncrypted, b.mbEncrypted);
    EXPECT_EQ(a.mLength, b.mLength);
    EXPECT_EQ(a.mAllPacketsSize, b.mAllPacketsSize);
    EXPECT_EQ(a.mPacketSamples, b.mPacketSamples);
    EXPECT_EQ(a.mSampleRate, b.mSampleRate);
    EXPECT_EQ(a.mMode, b.mMode);
    ASSERT_EQ(a.mPacketPositions.mSize, b.mPacketPositions.mSize);
    for (int32_t i = 0; i < a.mPacketPositions.mSize; ++i)
        EXPECT_EQ(a.mPacketPositions[i], b.mPacketPositions[i]);
}

TEST(RecordStoredForm, AudioDataIsItsNameThenItsLength)
{
    AudioData audio = SampleAudio();
    int32_t result = 0;
    const Bytes stream = WriteObject(audio, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(stream), Expected().Then(TextBlock("line_042.wav")).F32(2.75f).Get());

    AudioData back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mFilename, audio.mFilename);
    EXPECT_EQ(back.mLength, audio.mLength);
}

TEST(RecordStoredForm, VoiceDataWritesItsSevenMembersAndNoPackets)
{
    VoiceData voice = SampleVoice();
    const ByteSource packets(Bytes{0xDE, 0xAD, 0xBE, 0xEF});
    voice.mpPacketStream = packets.mStream;
    int32_t result = 0;
    const Bytes stream = WriteObject(voice, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    const Expected positions = Expected().Block(Expected().I32(3).I32(0).I32(38).I32(71));
    EXPECT_EQ(DefaultSection(stream),
              Expected().Bool(true).F32(1.5f).I32(96).I32(320).I32(16000).I32(2).Then(positions).Get());
}

TEST(RecordStoredForm, VoiceDataReadKeepsWhatFollowsItsMembersAsPackets)
{
    VoiceData voice = SampleVoice();
    const Bytes stream = WriteObject(voice);
    const std::vector<Bytes> followers = {{}, {0x01}, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}};
    for (const Bytes& packets : followers)
    {
        SCOPED_TRACE(packets.size());
        const ByteSource previous(Bytes{0x99, 0x98});
        VoiceData back;
        back.mpPacketStream = previous.mStream; // replaced by the read
        const ByteSource source(WithMoreInDefaultSection(stream, packets));
        EXPECT_EQ(ReadVoice(source, back), eMetaOp_Succeed);
        ExpectSameVoiceMembers(back, voice);
        ASSERT_TRUE(back.mpPacketStream);
        EXPECT_EQ(back.mpPacketStream->GetSize(), packets.size());
        EXPECT_EQ(PacketBytes(back), packets);
    }
}

TEST(RecordStoredForm, LocomotionDBIsItsMapOfAnimations)
{
    LocomotionDB db;
    db.maAnimInfoList[String("walk_start")] = SampleAnimation();
    int32_t result = 0;
    const Bytes stream = WriteObject(db, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    const Expected info = Expected()
                              .U64(0x0102030405060708ull)
                              .Then(TextBlock("walk_start"))
                              .I32(LocomotionDB::Category_TurnAndStart)
                              .F32(1.25f)
                              .F32(0.5f)
                              .F32(1.5f)
                              .F32(-90.0f)
                              .F32(2.0f)
                              .Bool(true)
                              .Bool(false)
                              .Bool(true)
                              .Bool(true)
                              .Bool(false)
                              .Bool(true);
    EXPECT_EQ(DefaultSection(stream), Expected().Block(Expected().I32(1).Text("walk_start").Then(info)).Get());

    LocomotionDB back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.maAnimInfoList.size(), 1u);
    ASSERT_EQ(back.maAnimInfoList.count(String("walk_start")), 1u);
    ExpectSameAnimation(back.maAnimInfoList[String("walk_start")], SampleAnimation());
    // Reading fills the map only: the category arrays stay empty.
    for (const auto& list : back.mCategoryAnimations)
        EXPECT_EQ(list.mSize, 0);
}

TEST(RecordStoredForm, AgentMapIsItsMapOfEntries)
{
    AgentMap map = SampleAgentMap();
    int32_t result = 0;
    const Bytes stream = WriteObject(map, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    const Expected entry = Expected()
                               .Then(TextBlock("Guard"))
                               .Then(TextBlock("actor_guard"))
                               .Then(StringSetBlock({"guard_body.d3dmesh", "guard_head.d3dmesh"}))
                               .Then(StringSetBlock({"guide_stern"}))
                               .Then(StringSetBlock({}));
    EXPECT_EQ(DefaultSection(stream), Expected().Block(Expected().I32(1).Text("Guard").Then(entry)).Get());

    AgentMap back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.maAgents.size(), 1u);
    const AgentMap::AgentMapEntry& read = back.maAgents[String("Guard")];
    const AgentMap::AgentMapEntry& written = map.maAgents[String("Guard")];
    EXPECT_EQ(read.mzName, written.mzName);
    EXPECT_EQ(read.mzActor, written.mzActor);
    EXPECT_TRUE(read.mazModels == written.mazModels);
    EXPECT_TRUE(read.mazGuides == written.mazGuides);
    EXPECT_TRUE(read.mazStyleIdles.empty());
}

// A count word patched to claim far more elements than the section holds.
struct HostileCount
{
    const char* mpWhat;
    Bytes (*mpMake)();
    size_t mCountOffset; // in the default section
    int32_t (*mpRead)(const Bytes&);
};

template <class T>
int32_t ReadInto(const Bytes& stream)
{
    T object;
    return ReadObject(stream, object);
}

template <class T, T (*Make)()>
Bytes WriteSample()
{
    T object = Make();
    return WriteObject(object);
}

LocomotionDB SampleLocomotion()
{
    LocomotionDB db;
    db.maAnimInfoList[String("walk_start")] = SampleAnimation();
    return db;
}

TEST(RecordStoredForm, CountsBeyondTheSectionAreRefused)
{
    // Voice: bool, float, four int32, then the array's block size and its count.
    const std::vector<HostileCount> table = {
        {"voice packet positions", &WriteSample<VoiceData, &SampleVoice>, 1 + 4 + 16 + 4, &ReadInto<VoiceData>},
        {"agent map entries", &WriteSample<AgentMap, &SampleAgentMap>, 4, &ReadInto<AgentMap>},
        {"locomotion animations", &WriteSample<LocomotionDB, &SampleLocomotion>, 4, &ReadInto<LocomotionDB>},
    };
    for (const HostileCount& row : table)
    {
        SCOPED_TRACE(row.mpWhat);
        Bytes stream = row.mpMake();
        ASSERT_EQ(row.mpRead(stream), eMetaOp_Succeed);
        const size_t header = 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
        for (uint32_t count : {0x7FFFFFFFu, 0x10000000u, 1000u})
        {
            std::memcpy(stream.data() + header + row.mCountOffset, &count, 4);
            EXPECT_NE(row.mpRead(stream), eMetaOp_Succeed) << count;
        }
    }
}

TEST(RecordStoredForm, VoicePacketsAreBoundedByWhatACutSectionHolds)
{
    VoiceData voice = SampleVoice();
    const Bytes packets = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes stream = WithMoreInDefaultSection(WriteObject(voice), packets);
    const uint32_t full = ReadU32(stream, 4);
    const uint32_t members = full - static_cast<uint32_t>(packets.size());
    for (uint32_t keep = 0; keep < full; ++keep)
    {
        SCOPED_TRACE(keep);
        VoiceData back;
        const ByteSource source(WithDefaultSectionCut(stream, keep));
        const int32_t result = ReadVoice(source, back);
        if (keep < members)
        {
            // The members are incomplete: either the read fails or it never invents packets.
            if (result == eMetaOp_Succeed && back.mpPacketStream)
            {
                EXPECT_EQ(back.mpPacketStream->GetSize(), 0u);
            }
            continue;
        }
        EXPECT_EQ(result, eMetaOp_Succeed);
        ASSERT_TRUE(back.mpPacketStream);
        EXPECT_EQ(PacketBytes(back), Bytes(packets.begin(), packets.begin() + (keep - members)));
    }
}
} // namespace

namespace
{
// The packet positions' state CRC folds each element as the element itself would, with nothing
// added between elements (unlike DCArray, which adds one after each).
TEST(RecordStoredForm, PacketPositionStateCrcFoldsOnlyTheElements)
{
    MetaClassDescription* arrayType = GetMetaClassDescription<DArray<int>>();
    MetaClassDescription* intType = GetMetaClassDescription<int>();
    const std::vector<std::vector<int>> cases = {{}, {5}, {1, 2, 3}, {-1, 0x7FFFFFFF, 0}};
    for (const std::vector<int>& values : cases)
    {
        SCOPED_TRACE(values.size());
        DArray<int> array;
        for (int v : values)
            array.Push(v);
        MetaOperationStateCrc viaArray{};
        EXPECT_EQ(arrayType->GetOperation(eMetaOpId_StateCrc)(&array, arrayType, nullptr, &viaArray), eMetaOp_Succeed);
        MetaOperationStateCrc viaElements{};
        for (int v : values)
            PerformMetaOperation(&v, intType, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default,
                                 &viaElements);
        EXPECT_EQ(viaArray.mCrc, viaElements.mCrc);
    }
    // The order of the elements counts.
    DArray<int> forward;
    DArray<int> backward;
    for (int v : {1, 2})
        forward.Push(v);
    for (int v : {2, 1})
        backward.Push(v);
    MetaOperationStateCrc a{};
    MetaOperationStateCrc b{};
    arrayType->GetOperation(eMetaOpId_StateCrc)(&forward, arrayType, nullptr, &a);
    arrayType->GetOperation(eMetaOpId_StateCrc)(&backward, arrayType, nullptr, &b);
    EXPECT_NE(a.mCrc, b.mCrc);
}

TEST(RecordStoredForm, PacketPositionsReadAppendAfterWhatTheArrayHolds)
{
    VoiceData voice = SampleVoice();
    const Bytes stream = WriteObject(voice);
    VoiceData back;
    back.mPacketPositions.Push(-5);
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mPacketPositions.mSize, 4);
    EXPECT_EQ(back.mPacketPositions[0], -5);
    for (int32_t i = 0; i < voice.mPacketPositions.mSize; ++i)
        EXPECT_EQ(back.mPacketPositions[i + 1], voice.mPacketPositions[i]);
}
} // namespace
