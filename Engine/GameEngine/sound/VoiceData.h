#pragma once

// VoiceData: speech-coded voice data. Its described members say how the packets are laid out; the
// packets themselves follow the members in the stored form and are kept as a stream over them,
// which the sound system decodes. Reading a VoiceData takes the rest of the current section of the
// meta stream as that packet stream (bounded by what the section holds); writing one writes the
// members only.

#include <cstdint>

#include "containers/DArray.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "streams/DataStream.h"

class HandleObjectInfo;

class VoiceData
{
public:
    bool mbEncrypted = false;
    float mLength = 0.0f;
    int32_t mAllPacketsSize = 0;
    int32_t mPacketSamples = 0;
    int32_t mSampleRate = 0;
    int32_t mMode = 0;
    DArray<int> mPacketPositions;

    // The record that owns the object (not a counted reference) and the encoded packets.
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
    Ptr<DataStream> mpPacketStream;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<VoiceData>)
{
    return "VoiceData";
}
template <>
MetaClassDescription* GetMetaClassDescription<VoiceData>();

// The meta operation id that VoiceData answers with success and nothing else.
inline constexpr int32_t kVoiceDataAcknowledgedOperation = 29;
