#pragma once

// Packed tracks read as an animation load reads them: a meta stream over hand-made bytes and a
// key buffer (32-byte aligned, filled with a marker so that bytes nobody wrote show).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "animation/AnimationValueInterfaceBase.h"
#include "meta/MetaClassDescription.h"
#include "support/BitWriter.h"
#include "support/MetaStreamTestSupport.h"

inline constexpr uint8_t kKeyBufferMarker = 0xCD;

// The payload as the default section of a stream (kept out of line: inlined into every caller, it
// trips a false alarm of the compiler's bounds warnings).
[[gnu::noinline]] inline Bytes PackedPayloadStream(const Bytes& payload)
{
    return MakeStream(payload);
}

struct PackedLoad
{
    explicit PackedLoad(const Bytes& payload, int64_t keyBufferSize = 4096, bool withBuffer = true)
        : mSource(PackedPayloadStream(payload)), mStorage(static_cast<size_t>(keyBufferSize) + 32, kKeyBufferMarker)
    {
        EXPECT_TRUE(mStream.Attach(mSource.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        mContext.mpStream = &mStream;
        if (withBuffer)
        {
            const auto address = reinterpret_cast<uintptr_t>(mStorage.data());
            mContext.mpKeyBuffer = mStorage.data() + ((32 - address % 32) % 32);
            mContext.mKeyBufferSize = keyBufferSize;
        }
    }
    uint8_t* Buffer() const { return mContext.mpKeyBuffer; }

    ByteSource mSource;
    MetaStream mStream;
    std::vector<uint8_t> mStorage;
    AnimationValueSerializeContext mContext;
};

// A bit stream as tracks store it: its byte count (255 and a 16-bit count from 255 on), then the
// bytes.
inline Bytes CountedStream(const Bytes& bytes)
{
    ByteWriter w;
    if (bytes.size() < 255)
        w.U8(static_cast<uint8_t>(bytes.size()));
    else
        w.U8(255).U8(static_cast<uint8_t>(bytes.size())).U8(static_cast<uint8_t>(bytes.size() >> 8));
    return w.Append(bytes).mBytes;
}

// A key time stream with keys at 0, 1, 2, ...: a frame key at 0, then steps of 1.
inline Bytes WholeSecondTimes(uint32_t keys)
{
    BitWriter w;
    w.Bits(1, 3).Bits(7, 3).Bits(0, 4).Bits(5, 3);
    w.Bits(1, 1).Bits(0, 1).Bits(1, 8);
    if (keys > 1)
    {
        w.Bits(0, 1).Bits(1, 1).Bits(keys - 1, 8);
        for (uint32_t i = 1; i < keys; ++i)
            w.Bits(1, 1);
    }
    return w.Bytes();
}

// A track copied through its description (the CopyConstruct slot) into storage of its own, and
// destroyed through it (the Destroy slot) with the holder.
template <class Track>
class DescribedTrackCopy
{
public:
    explicit DescribedTrackCopy(const Track& source)
    {
        GetMetaClassDescription<Track>()->CopyConstruct(mStorage, &source);
    }
    DescribedTrackCopy(const DescribedTrackCopy&) = delete;
    DescribedTrackCopy& operator=(const DescribedTrackCopy&) = delete;
    ~DescribedTrackCopy() { GetMetaClassDescription<Track>()->Destroy(Get()); }

    Track* Get() { return std::launder(reinterpret_cast<Track*>(mStorage)); }
    Track* operator->() { return Get(); }

private:
    alignas(Track) unsigned char mStorage[sizeof(Track)];
};

// Ends one of a track loaded from `load` and its described copy: the source (its key buffer
// scribbled over first, then freed) or the copy. Answers the other one.
template <class Track>
Track* EndSourceOrCopy(bool sourceFirst, std::unique_ptr<PackedLoad>& load, std::unique_ptr<Track>& source,
                       std::unique_ptr<DescribedTrackCopy<Track>>& copy)
{
    Track* survivor = sourceFirst ? copy->Get() : source.get();
    if (sourceFirst)
    {
        std::fill(load->mStorage.begin(), load->mStorage.end(), uint8_t{0xEE});
        source.reset();
        load.reset();
    }
    else
        copy.reset();
    return survivor;
}
