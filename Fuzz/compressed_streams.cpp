// libFuzzer target of the bit streams under packed tracks. The first byte picks a decoder: the key
// time stream (decoded for a count from the input, listed, and sought forward and back) or one of
// the four vertex run decoders (a count from the input, bases from the input's tail). Decoders must
// stay inside the stored bytes and never write past the count (outputs sit at the end of their
// allocation). With COMPRESSED_STREAM_FUZZ_SEEDS=<folder> set, seeds are written there first.

#include "FuzzSupport.h"
#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/CompressedKeyTimes.h"
#include "animation/compressed/VertexRunDecoders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kStride = 12;

void CheckTimes(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int32_t count = data[0] | (data[1] & 0x3F) << 8;
    std::vector<uint8_t> bytes(data + 2, data + size);
    CompressedKeyTimes times;
    times.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<float> listed(static_cast<size_t>(count));
    times.DecodeAll(listed.data(), count);
    if (count < 1)
        return;
    for (float time : {0.0f, 0.5f, 1.0f, 100.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f, 1e9f})
    {
        const PackedKeySegment segment = times.StepTo(time, count);
        if (segment.mKey < 0 || segment.mKey >= count)
            std::abort();
    }
}

void CheckRun(uint8_t which, const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint32_t count = data[0] | (data[1] & 0x3) << 8;
    std::vector<uint8_t> bytes(data + 2, data + size);
    std::vector<uint8_t> out(count * kStride);
    std::vector<uint8_t> bases(count * kStride);
    for (size_t i = 0; i < bases.size() && i < bytes.size(); ++i)
        bases[bases.size() - 1 - i] = bytes[i];
    BitBuffer bits;
    bits.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    switch (which % 4)
    {
    case 0: DecodeVector3Deltas(out.data(), count, kStride, bits); break;
    case 1: DecodeVector3Offsets(out.data(), bases.data(), count, kStride, kStride, bits); break;
    case 2: DecodeSphericalDeltas(out.data(), count, kStride, bits); break;
    default: DecodeNormalOffsets(out.data(), bases.data(), count, kStride, kStride, bits); break;
    }
    if (!bits.HasError() && bits.GetReadPosition() > bits.GetSizeInBits())
        std::abort();
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    WriteSeedBytes(folder, seed++, ".bin", {0, 3, 0, 0x0A, 0x34, 0x03});
    WriteSeedBytes(folder, seed++, ".bin", {0, 3, 0, 0x09, 0xB4, 0x74});
    // A delta run of two entries (range code of no bits, widths 1, 1, 0).
    WriteSeedBytes(folder, seed++, ".bin",
                   {1, 2, 0, 0x40, 0x92, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x0F, 0x20, 0x49, 0x14});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("COMPRESSED_STREAM_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 5 == 0)
        CheckTimes(data + 1, size - 1);
    else
        CheckRun(static_cast<uint8_t>(data[0] % 5 - 1), data + 1, size - 1);
    return 0;
}
