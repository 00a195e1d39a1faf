// libFuzzer target of CPU skinning: the input is a layout (position, weight and normal formats, a
// normal count, a source vertex size off by a few bytes or not, an output stride and vertex
// capacity, a palette size), up to 16 batches (vertex counts, bone counts up to 7, bone indices of
// any value), palette matrices of raw float bits (NaN, infinities and huge values among them) and
// source bytes. The kernel set is chosen from the formats; when the checks accept the data, the job
// body skins it into an output block of exactly the capacity's bytes and a palette of exactly the
// palette's matrices, each on a heap block of its own, so AddressSanitizer sees any byte read or
// written past them. Accepted data always has a kernel set. With SKINNING_KERNELS_FUZZ_SEEDS=<folder>
// set, seeds are first written there.

#include "FuzzSupport.h"
#include "core/math/Matrix4.h"
#include "mesh/CPUSkinning.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

struct FreeDeleter
{
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using FreeBlockOf = std::unique_ptr<T, FreeDeleter>;

constexpr int32_t kFormats[] = {3, 26, 38, 25, 0, 2, 37};

int32_t PickFormat(uint8_t byte, int32_t usual)
{
    // Mostly the formats the kernels serve, sometimes another.
    return (byte & 7) < 6 ? usual : kFormats[byte % (sizeof(kFormats) / sizeof(kFormats[0]))];
}

void RunInput(FuzzProgram& program)
{
    QXMeshCPUSkinningData data;
    data.mRefCount.store(1);
    const uint8_t formats = program.Byte();
    data.mPositionFormat = PickFormat(formats, 3);
    data.mWeightFormat = PickFormat(static_cast<uint8_t>(formats >> 3), 26);
    data.mNormalFormat = PickFormat(program.Byte(), 38);
    data.mNormalCount = program.Byte() % 6;
    const uint8_t sizeByte = program.Byte();
    data.mVertexSize = GetCPUSkinningSourceStride(data.mNormalCount) + ((sizeByte & 3) == 0 ? (sizeByte >> 2) % 9 : 0);
    const uint8_t strideByte = program.Byte();
    const uint32_t outputStride =
        GetCPUSkinningOutputStride(data.mNormalCount) + ((strideByte & 3) == 0 ? (strideByte >> 2) % 9 : 0);
    const uint32_t capacity = program.Byte() | (program.Byte() & 3) << 8;
    const uint32_t paletteSize = program.Byte() % 33;

    const uint32_t batches = program.Byte() % 17;
    for (uint32_t b = 0; b < batches; ++b)
    {
        QXMeshCPUSkinningEntry entry;
        entry.mNumVerts = program.Byte() | (program.Byte() & 1) << 8;
        entry.mBoneCount = program.Byte() % 8;
        for (uint16_t& index : entry.mBoneIndices)
            index = static_cast<uint16_t>(program.Byte() % 40);
        data.mEntries.Push(entry);
    }

    // Exactly paletteSize matrices (at least one block, so that the pointer is never null), from
    // malloc: AddressSanitizer knows such a block's exact end.
    const FreeBlockOf<Matrix4> palette(
        static_cast<Matrix4*>(std::malloc(sizeof(Matrix4) * (paletteSize > 0 ? paletteSize : 1))));
    for (uint32_t i = 0; i < paletteSize; ++i)
        for (auto& row : palette.get()[i].m)
            for (float& value : row)
            {
                const uint32_t bits = program.Word();
                std::memcpy(&value, &bits, sizeof(value));
            }

    const size_t remaining = program.size - program.at;
    data.mData.Assign(static_cast<uint32_t>(remaining), program.data + program.at, 8);

    const CPUSkinningKernel* kernels = SelectCPUSkinningKernels(data.mPositionFormat, data.mWeightFormat,
                                                                data.mNormalFormat, data.mNormalCount, 3, 25);
    const char* refusal = CheckCPUSkinningData(data, paletteSize, outputStride, capacity);
    if (refusal != nullptr)
        return;
    if (kernels == nullptr)
        std::abort(); // accepted data without a kernel set
    const FreeBlockOf<uint8_t> output(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity) * outputStride)));
    RunCPUSkinning(data, kernels, palette.get(), output.get(), outputStride);
}

void WriteSeeds(const char* folder)
{
    // Two batches of four bones and two normals over a palette of 4; one bone and no normal.
    for (int seed = 0; seed < 2; ++seed)
    {
        const uint32_t normals = seed == 0 ? 2 : 0;
        std::vector<uint8_t> bytes = {0, 0, static_cast<uint8_t>(normals), 1, 1, 8, 0, 4, 2};
        for (int b = 0; b < 2; ++b)
        {
            const uint8_t bones = seed == 0 ? 4 : 1;
            for (uint8_t value : {uint8_t(4), uint8_t(0), bones, uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)})
                bytes.push_back(value);
        }
        for (int m = 0; m < 4; ++m)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    const float value = r == c ? 1.0f : (r == 3 ? 0.25f * m : 0.0f);
                    uint32_t bits;
                    std::memcpy(&bits, &value, sizeof(bits));
                    for (int k = 3; k >= 0; --k)
                        bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
                }
        const uint32_t sourceBytes = 8 * GetCPUSkinningSourceStride(normals);
        for (uint32_t i = 0; i < sourceBytes; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 37));
        WriteSeedBytes(folder, seed, ".bin", bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SKINNING_KERNELS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    RunInput(program);
    return 0;
}
