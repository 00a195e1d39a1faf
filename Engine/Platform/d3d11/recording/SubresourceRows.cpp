#include "d3d11/recording/SubresourceRows.h"

#include "d3d11/recording/FormatTable.h"
#include "os/MD5.h"

#include <algorithm>

namespace d3d11rec
{
namespace
{
uint32_t Blocks(uint32_t texels, uint32_t block)
{
    return (texels + block - 1) / block;
}

void Add(MD5Context& context, const uint8_t* bytes, size_t size)
{
    // MD5Update takes 32-bit lengths.
    constexpr size_t kStep = size_t{1} << 30;
    for (size_t done = 0; done < size; done += kStep)
        MD5Update(&context, bytes + done, uint32_t(std::min(kStep, size - done)));
}

// The first eight bytes of the digest, little-endian: a checksum short enough for a log line.
uint64_t Finish(MD5Context& context)
{
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    uint64_t checksum = 0;
    for (int i = 7; i >= 0; --i)
        checksum = (checksum << 8) | digest[i];
    return checksum;
}
} // namespace

bool RowsOf(const ResourceFacts& facts, UINT subresource, const D3D11_BOX* box, SubresourceRows& rows)
{
    rows = {};
    if (subresource >= facts.SubresourceCount())
        return false;
    const UINT mip = subresource % facts.mipLevels;
    if (facts.dimension == D3D11_RESOURCE_DIMENSION_BUFFER)
    {
        const UINT left = box ? box->left : 0, right = box ? std::min(box->right, facts.width) : facts.width;
        rows = {right > left ? right - left : 0, 1, 1};
        return true;
    }
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(facts.format);
    if (!info || info->blockSize == 0)
        return false;
    const D3D11_BOX whole{0, 0, 0, facts.MipWidth(mip), facts.MipHeight(mip), facts.MipDepth(mip)};
    const D3D11_BOX& covered = box ? *box : whole;
    if (covered.left >= covered.right || covered.top >= covered.bottom || covered.front >= covered.back)
        return true;
    const uint32_t block = info->blockSize;
    rows.rowBytes = (Blocks(covered.right, block) - covered.left / block) * info->bytesPerBlock;
    rows.rows = Blocks(covered.bottom, block) - covered.top / block;
    rows.slices = covered.back - covered.front;
    return true;
}

bool CoversWhole(const ResourceFacts& facts, UINT subresource, const D3D11_BOX* box)
{
    if (!box)
        return true;
    const UINT mip = subresource % std::max(facts.mipLevels, 1u);
    return box->left == 0 && box->top == 0 && box->front == 0 && box->right == facts.MipWidth(mip) &&
           box->bottom == facts.MipHeight(mip) && box->back == facts.MipDepth(mip);
}

uint64_t RowsChecksum(const void* data, size_t rowPitch, size_t depthPitch, const SubresourceRows& rows)
{
    MD5Context context;
    MD5Init(&context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t slice = 0; bytes && slice < rows.slices; ++slice)
        for (uint32_t row = 0; row < rows.rows; ++row)
            Add(context, bytes + slice * depthPitch + row * rowPitch, rows.rowBytes);
    return Finish(context);
}

uint64_t BytesChecksum(const void* data, size_t size)
{
    MD5Context context;
    MD5Init(&context);
    if (data)
        Add(context, static_cast<const uint8_t*>(data), size);
    return Finish(context);
}
} // namespace d3d11rec
