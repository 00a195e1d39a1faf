#pragma once

// VoiceDataDecoder: turns the Speex packets of a VoiceData into 16-bit samples, one frame of
// mPacketSamples samples per packet. InitDecoder checks the voice data against its packet stream
// before anything is read: a mode outside the library's three, packet positions that do not rise
// strictly or reach past mAllPacketsSize, a packet block longer than the kept stream, or enciphered
// packets refuse the set-up with a console line. A packet that cannot be read or decoded gives a
// silent frame and counts as a failure; no call reads or writes outside the buffers it is given.
//
// The voice data must outlive the decoder's use of it (until ShutdownDecoder or destruction).

#include <cstdint>

class VoiceData;
struct SpeexBits;

class VoiceDataDecoder
{
public:
    // Packets up to this size are read into the decoder's own buffer; larger ones into one heap
    // buffer, kept and reused for the next large packet.
    static constexpr uint32_t kInlinePacketBytes = 256;

    VoiceDataDecoder() = default;
    ~VoiceDataDecoder();
    VoiceDataDecoder(const VoiceDataDecoder&) = delete;
    VoiceDataDecoder& operator=(const VoiceDataDecoder&) = delete;

    // Sets up a decoder for the voice data's mode with perceptual enhancement on, writes the
    // decoder's frame size into voice.mPacketSamples and gives the decoder voice.mSampleRate. Any
    // earlier set-up is shut down first. False (nothing set up) when the voice data is refused or
    // the library cannot make a decoder.
    bool InitDecoder(VoiceData& voice);

    // Decodes every packet in order into consecutive frames of the output, as many whole frames as
    // outputBytes holds, and zero-fills the rest of the output. True when every packet was decoded
    // into it; false when the decoder is not set up (the output is then all zeros), when a packet
    // failed (its frame is silent) or when the output could not hold every frame.
    bool DecodeAll(int16_t* pOutput, uint32_t outputBytes);

    // Decodes packet `index` into pOutput, which holds mPacketSamples samples, and answers the bytes
    // written (mPacketSamples * 2). A packet that cannot be read or decoded writes a silent frame
    // and answers 0; so does an index outside the packets. Without a set-up nothing is written.
    int32_t DecodePacket(int32_t index, int16_t* pOutput);

    // Destroys the bit reader and the decoder; harmless when nothing is set up.
    void ShutdownDecoder();

    bool IsSetUp() const { return mpDecoderState != nullptr; }
    int32_t GetPacketCount() const;
    // Bytes of one decoded frame; 0 without a set-up.
    uint32_t GetFrameBytes() const;

private:
    // The bytes of packet `index`, read from the packet stream into the inline or the heap buffer;
    // null when they cannot be read (or memory cannot be had).
    const uint8_t* ReadPacket(int32_t index, uint32_t& size);
    uint8_t* PacketBuffer(uint32_t size);
    void WriteSilence(int16_t* pOutput) const;

    VoiceData* mpVoice = nullptr;
    void* mpDecoderState = nullptr;
    SpeexBits* mpBits = nullptr;
    int32_t mFrameSamples = 0;
    void* mpHeapBuffer = nullptr;
    uint32_t mHeapBufferSize = 0;
    alignas(8) uint8_t mInlineBuffer[kInlinePacketBytes];
};
