// Speex decoding of voice data. The library allocates with its own allocator: Debian's build takes
// no allocator hooks, and its own allocator also grows the bit reader for packets larger than the
// reader's initial 2,000 bytes, so packets of any size decode whole.

#include "sound/VoiceDataDecoder.h"

#include <cstring>
#include <new>

#include <speex/speex.h>

#include "containers/DArray.h"
#include "core/diag/Diagnostics.h"
#include "sound/VoiceData.h"
#include "streams/DataStream.h"

namespace
{
constexpr const char* kVoiceDecoderCategory = "VoiceData";
constexpr int32_t kSpeexModeCount = 3;

// True when the voice data's layout holds against its packet stream; otherwise logs why and answers
// false.
bool CheckVoiceLayout(VoiceData& voice)
{
    if (voice.mMode < 0 || voice.mMode >= kSpeexModeCount)
        return RefuseData(kVoiceDecoderCategory, "Speex mode %d is not one of the library's modes", voice.mMode);
    if (voice.mbEncrypted)
        return RefuseData(kVoiceDecoderCategory, "enciphered voice packets cannot be decoded");
    const DArray<int>& positions = voice.mPacketPositions;
    if (positions.GetSize() == 0)
        return true;
    if (voice.mAllPacketsSize < 0)
        return RefuseData(kVoiceDecoderCategory, "packet block size %d is negative", voice.mAllPacketsSize);
    if (!voice.mpPacketStream)
        return RefuseData(kVoiceDecoderCategory, "%d packets but no packet stream", positions.GetSize());
    const uint64_t kept = voice.mpPacketStream->GetSize();
    if (static_cast<uint64_t>(voice.mAllPacketsSize) > kept)
        return RefuseData(kVoiceDecoderCategory, "packet block of %d bytes exceeds the %llu bytes kept",
                          voice.mAllPacketsSize, static_cast<unsigned long long>(kept));
    if (positions[0] < 0)
        return RefuseData(kVoiceDecoderCategory, "first packet position %d is negative", positions[0]);
    for (int32_t i = 0; i < positions.GetSize(); ++i)
    {
        const int32_t end = i + 1 < positions.GetSize() ? positions[i + 1] : voice.mAllPacketsSize;
        if (end <= positions[i])
            return RefuseData(kVoiceDecoderCategory, "packet %d ends at %d, not after its start %d", i, end,
                              positions[i]);
    }
    return true;
}
} // namespace

VoiceDataDecoder::~VoiceDataDecoder()
{
    ShutdownDecoder();
    FreeArrayStorage(mpHeapBuffer);
}

bool VoiceDataDecoder::InitDecoder(VoiceData& voice)
{
    ShutdownDecoder();
    if (!CheckVoiceLayout(voice))
        return false;
    mpBits = new (std::nothrow) SpeexBits;
    if (mpBits == nullptr)
        return RefuseData(kVoiceDecoderCategory, "no memory for the bit reader");
    speex_bits_init(mpBits);
    mpDecoderState = speex_decoder_init(speex_lib_get_mode(voice.mMode));
    if (mpDecoderState == nullptr)
    {
        ShutdownDecoder();
        return RefuseData(kVoiceDecoderCategory, "Speex made no decoder for mode %d", voice.mMode);
    }
    int enhance = 1;
    speex_decoder_ctl(mpDecoderState, SPEEX_SET_ENH, &enhance);
    int frameSize = 0;
    speex_decoder_ctl(mpDecoderState, SPEEX_GET_FRAME_SIZE, &frameSize);
    spx_int32_t rate = voice.mSampleRate;
    speex_decoder_ctl(mpDecoderState, SPEEX_SET_SAMPLING_RATE, &rate);
    voice.mPacketSamples = frameSize;
    mFrameSamples = frameSize;
    mpVoice = &voice;
    return true;
}

void VoiceDataDecoder::ShutdownDecoder()
{
    if (mpBits != nullptr)
    {
        speex_bits_destroy(mpBits);
        delete mpBits;
        mpBits = nullptr;
    }
    if (mpDecoderState != nullptr)
    {
        speex_decoder_destroy(mpDecoderState);
        mpDecoderState = nullptr;
    }
    mpVoice = nullptr;
    mFrameSamples = 0;
}

int32_t VoiceDataDecoder::GetPacketCount() const
{
    return mpVoice != nullptr ? mpVoice->mPacketPositions.GetSize() : 0;
}

uint32_t VoiceDataDecoder::GetFrameBytes() const
{
    return static_cast<uint32_t>(mFrameSamples) * sizeof(int16_t);
}

bool VoiceDataDecoder::DecodeAll(int16_t* pOutput, uint32_t outputBytes)
{
    const uint32_t frameBytes = GetFrameBytes();
    const int32_t packets = GetPacketCount();
    const uint32_t fitting = frameBytes > 0 ? outputBytes / frameBytes : 0;
    const int32_t decoded = static_cast<uint32_t>(packets) < fitting ? packets : static_cast<int32_t>(fitting);
    bool whole = IsSetUp() && decoded == packets;
    for (int32_t i = 0; i < decoded; ++i)
        whole = DecodePacket(i, pOutput + static_cast<size_t>(i) * static_cast<size_t>(mFrameSamples)) > 0 && whole;
    const size_t written = static_cast<size_t>(decoded) * frameBytes;
    if (outputBytes > written)
        std::memset(reinterpret_cast<uint8_t*>(pOutput) + written, 0, outputBytes - written);
    return whole;
}

int32_t VoiceDataDecoder::DecodePacket(int32_t index, int16_t* pOutput)
{
    if (!IsSetUp())
        return 0;
    uint32_t size = 0;
    const uint8_t* bytes = ReadPacket(index, size);
    if (bytes == nullptr)
    {
        WriteSilence(pOutput);
        return 0;
    }
    speex_bits_read_from(mpBits, reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    if (speex_decode_int(mpDecoderState, mpBits, pOutput) != 0)
    {
        WriteSilence(pOutput);
        return 0;
    }
    return static_cast<int32_t>(GetFrameBytes());
}

const uint8_t* VoiceDataDecoder::ReadPacket(int32_t index, uint32_t& size)
{
    const DArray<int>& positions = mpVoice->mPacketPositions;
    if (index < 0 || index >= positions.GetSize() || !mpVoice->mpPacketStream)
        return nullptr;
    const int32_t start = positions[index];
    const int32_t end = index + 1 < positions.GetSize() ? positions[index + 1] : mpVoice->mAllPacketsSize;
    // The layout was checked at set-up; this only keeps a voice data changed since from reading
    // outside its packet.
    if (start < 0 || end <= start)
        return nullptr;
    size = static_cast<uint32_t>(end - start);
    uint8_t* buffer = PacketBuffer(size);
    if (buffer == nullptr)
        return nullptr;
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = static_cast<uint64_t>(start);
    if (!mpVoice->mpPacketStream->Read(op) || op.mProcessed != size)
        return nullptr;
    return buffer;
}

uint8_t* VoiceDataDecoder::PacketBuffer(uint32_t size)
{
    if (size <= kInlinePacketBytes)
        return mInlineBuffer;
    if (size > mHeapBufferSize)
    {
        const uint64_t rounded = (static_cast<uint64_t>(size) + 7) & ~uint64_t{7};
        void* block = mpHeapBuffer;
        if (!ResizePlainArrayStorage(block, static_cast<int64_t>(rounded), 1, 8))
            return nullptr;
        mpHeapBuffer = block;
        mHeapBufferSize = static_cast<uint32_t>(rounded);
    }
    return static_cast<uint8_t*>(mpHeapBuffer);
}

void VoiceDataDecoder::WriteSilence(int16_t* pOutput) const
{
    std::memset(pOutput, 0, GetFrameBytes());
}
