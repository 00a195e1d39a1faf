// Descriptions of the sound records: AudioData (member-wise, the engine defaults) and VoiceData,
// whose serialiser also takes its packet stream.

#include <cstddef>

#include "core/text/String.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "sound/AudioData.h"
#include "sound/SoundRecordTypes.h"
#include "sound/VoiceData.h"
#include "streams/DArraySerialize.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
void DescribeAudioData(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<AudioData>(d, "AudioData");
    AddMemberRows(d, sMembers,
                  {
                      {"mFilename", offsetof(AudioData, mFilename), &GetMetaClassDescription<String>},
                      {"mLength", offsetof(AudioData, mLength), &GetMetaClassDescription<float>},
                  });
}

// Members first; a read then keeps whatever follows them in the current section as the packets.
int32_t VoiceDataSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext, void* pUserData)
{
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!stream->IsRead())
        return result;
    auto* voice = static_cast<VoiceData*>(pObj);
    const uint64_t size = stream->GetSize();
    const uint64_t pos = stream->GetPos();
    Ptr<DataStream> packets;
    stream->ReadDataStream(packets, size > pos ? size - pos : 0);
    voice->mpPacketStream = packets;
    return result;
}

int32_t VoiceDataHandleObjectSet(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<VoiceData*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t VoiceDataAcknowledge(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeVoiceData(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[3];
    BeginDescription<VoiceData>(d, "VoiceData");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mbEncrypted", offsetof(VoiceData, mbEncrypted), &GetMetaClassDescription<bool>},
            {"mLength", offsetof(VoiceData, mLength), &GetMetaClassDescription<float>},
            {"mAllPacketsSize", offsetof(VoiceData, mAllPacketsSize), &GetMetaClassDescription<int32_t>},
            {"mPacketSamples", offsetof(VoiceData, mPacketSamples), &GetMetaClassDescription<int32_t>},
            {"mSampleRate", offsetof(VoiceData, mSampleRate), &GetMetaClassDescription<int32_t>},
            {"mMode", offsetof(VoiceData, mMode), &GetMetaClassDescription<int32_t>},
            {"mPacketPositions", offsetof(VoiceData, mPacketPositions), &GetMetaClassDescription<DArray<int>>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &VoiceDataSerialize, nullptr},
                         {eMetaOpId_HandleObjectSet, &VoiceDataHandleObjectSet, nullptr},
                         {kVoiceDataAcknowledgedOperation, &VoiceDataAcknowledge, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(AudioData, &DescribeAudioData)
META_DESCRIPTION_GETTER(VoiceData, &DescribeVoiceData)

void RegisterSoundRecordTypes()
{
    RegisterContainerSerialize<DArray<int>>();
    GetMetaClassDescription<AudioData>();
    GetMetaClassDescription<VoiceData>();
}
