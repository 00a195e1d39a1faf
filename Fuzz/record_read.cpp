// libFuzzer target of the agent map, locomotion, audio, event log and language records: the first
// byte of an input picks the record (agent map, locomotion database, audio data, voice data, event
// log page, event log store, older language line), the rest is read as a meta stream holding one. A record that reads
// is written again, read back and written once more: the two writings must be equal. A voice read keeps whatever
// follows its members as packets, which must never reach past the input. With RECORD_FUZZ_SEEDS=<folder> set, seeds are
// first written there by the engine's writer.

#include "FuzzSupport.h"
#include "chore/AgentMap.h"
#include "core/diag/EventLoggerEvent.h"
#include "language/LanguageResource.h"
#include "movement/LocomotionDB.h"
#include "movement/MovementStartUp.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "resources/eventstorage/EventStorage.h"
#include "sound/AudioData.h"
#include "sound/VoiceData.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace
{
template <class T>
Ptr<DataStream> WriteRecord(T& record)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.record"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &record, GetMetaClassDescription<T>());
    stream.Close();
    return target;
}

template <class T>
bool ReadRecord(const Ptr<DataStream>& source, T& record)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &record, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

template <class T>
void CheckRecord(const Ptr<DataStream>& source, uint64_t inputSize)
{
    T record;
    if (!ReadRecord(source, record))
        return;
    if constexpr (std::is_same_v<T, VoiceData>)
    {
        if (record.mpPacketStream && record.mpPacketStream->GetSize() > inputSize)
            std::abort();
    }
    const Ptr<DataStream> first = WriteRecord(record);
    T again;
    if (!ReadRecord(first, again) || StreamBytes(WriteRecord(again)) != StreamBytes(first))
        std::abort();
}

// A seed: the record's selector byte, then its stream.
template <class T>
void WriteRecordSeed(const char* folder, int seed, uint8_t selector, T& record, const std::vector<uint8_t>& tail = {})
{
    std::vector<uint8_t> bytes{selector};
    const std::vector<uint8_t> stream = StreamBytes(WriteRecord(record));
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WriteSeedBytes(folder, seed, ".record", bytes);
}

void WriteSeeds(const char* folder)
{
    AgentMap agents;
    AgentMap::AgentMapEntry& entry = agents.maAgents[String("Guard")];
    entry.mzName = "Guard";
    entry.mzActor = "actor_guard";
    entry.mazModels.insert(String("guard.d3dmesh"));
    entry.mazStyleIdles.insert(String("idle_guard"));
    WriteRecordSeed(folder, 0, 0, agents);

    LocomotionDB locomotion;
    LocomotionDB::AnimationInfo& info = locomotion.maAnimInfoList[String("walk")];
    info.mzName = "walk";
    info.meCategory = LocomotionDB::Category_Move;
    info.mfDuration = 1.0f;
    info.mbMove = true;
    WriteRecordSeed(folder, 1, 1, locomotion);

    AudioData audio;
    audio.mFilename = "line.wav";
    audio.mLength = 3.5f;
    WriteRecordSeed(folder, 2, 2, audio);

    VoiceData voice;
    voice.mLength = 1.0f;
    voice.mAllPacketsSize = 8;
    voice.mPacketSamples = 160;
    voice.mSampleRate = 8000;
    voice.mPacketPositions.Push(0);
    voice.mPacketPositions.Push(4);
    WriteRecordSeed(folder, 3, 3, voice);

    EventStorage store;
    store.mName = "log.estore";
    store.mEventStoragePageSize = 5120;
    store.mPages.Push(EventStorage::PageEntry{Handle<EventStoragePage>::HandleFromName(Symbol("log_Page2.epage")), 2});
    EventStoragePage& page = store.EnsureCurrentPage();
    page.mFlushedNameOnDisk = "log_Page4.epage";
    const EventValue values[] = {EventValue::MakeSymbol(Symbol("Guard"), 3), EventValue::MakeInt(-5, 0),
                                 EventValue::MakeDouble(0.5, 20)};
    for (int32_t id = 3; id <= 4; ++id)
    {
        EventLoggerEvent* event = page.AddEmptyEvent();
        if (event == nullptr)
            return;
        event->mEventID = id;
        event->mMaxSeverity = 20;
        for (const EventValue& value : values)
        {
            EventKeyGroup* group = EventRecords::AppendKeyGroup(*page.GetEventHeap(), *event, Symbol("Key"));
            if (group != nullptr)
                EventRecords::AppendValue(*page.GetEventHeap(), *group, value);
        }
    }
    WriteRecordSeed(folder, 4, 4, page);
    WriteRecordSeed(folder, 5, 5, store);

    LanguageResource line;
    line.SetID(42);
    line.mPrefix = "GUARD:";
    line.SetText("Halt.");
    line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("42.wav"));
    line.mFlags = Flags(LanguageResource::eFlag_IsVoiced);
    WriteRecordSeed(folder, 6, 6, line);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    if (const char* folder = std::getenv("RECORD_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Ptr<DataStream> source =
        CreateBufferStream(ResourceAddress(Symbol("input.record"), ResourceAddress::eScheme_Memory),
                           const_cast<uint8_t*>(data + 1), size - 1);
    switch (data[0] % 7)
    {
    case 0: CheckRecord<AgentMap>(source, size - 1); break;
    case 1: CheckRecord<LocomotionDB>(source, size - 1); break;
    case 2: CheckRecord<AudioData>(source, size - 1); break;
    case 3: CheckRecord<VoiceData>(source, size - 1); break;
    case 4: CheckRecord<EventStoragePage>(source, size - 1); break;
    case 5: CheckRecord<EventStorage>(source, size - 1); break;
    default: CheckRecord<LanguageResource>(source, size - 1); break;
    }
    return 0;
}
