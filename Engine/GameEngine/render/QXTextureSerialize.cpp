// The d3dtx file: one meta stream whose object is the texture. After the described members, in the
// main section and without block prefixes, come the stream header (region count, auxiliary record
// count, pixel bytes: three little-endian u32), one header per stored region (face, mip, mip count,
// data size, pitch, slice pitch: six u32 each), and, when there are auxiliary records, one block
// holding them. The pixel data lies in the asynchronous section, the regions one after another in
// header order: mips from the smallest to 0, within a mip the faces in order. Each region is one
// surface whose rows of blocks are padded with zeros to a pitch that is a multiple of 4.
//
// Reading keeps a sub-stream over the pixel data and reads none of it: streaming does.

#include "render/QXTexture.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "render/TextureRequestHooks.h"
#include "render/d3d11/SurfaceFormat.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kCategory = "Texture";
constexpr uint32_t kRegionHeaderBytes = 24;

struct SurfaceShape
{
    uint64_t mRowBytes = 0;
    uint64_t mBlockRows = 0;
    uint64_t mDepth = 1;
};

SurfaceShape ShapeOf(const TextureDescription& texture, int32_t mip)
{
    const SurfaceFormatInfo info = GetSurfaceFormatInfo(texture.mSurfaceFormat);
    const uint32_t shift = static_cast<uint32_t>(std::clamp(mip, 0, 31));
    const uint64_t width = std::max(texture.mWidth >> shift, 1u);
    const uint64_t height = std::max(texture.mHeight >> shift, 1u);
    const uint64_t blockWidth = static_cast<uint64_t>(std::max(info.mBlockWidth, 1));
    const uint64_t blockHeight = static_cast<uint64_t>(std::max(info.mBlockHeight, 1));
    SurfaceShape shape;
    const uint64_t blocksPerRow = std::max<uint64_t>((width + blockWidth - 1) / blockWidth, 1);
    shape.mRowBytes = (static_cast<uint64_t>(std::max(info.mBitsPerBlock, 0)) * blocksPerRow + 7) / 8;
    shape.mBlockRows = (height + blockHeight - 1) / blockHeight;
    // As a lock of the surface counts its slices: the stored depth halved per mip, whatever the layout.
    shape.mDepth = std::max(texture.mDepth >> shift, 1u);
    return shape;
}

// The region that a header describes must lie inside the texture and hold every row a copy of it
// reads: the last row of the last slice starts at (depth - 1) x slice pitch + (rows - 1) x pitch.
bool RegionFits(const TextureDescription& texture, const QXTexture::RegionStreamHeader& region)
{
    const uint32_t faces = std::max(texture.GetFaceCount(), 1u);
    if (region.mFaceIndex < 0 || static_cast<uint32_t>(region.mFaceIndex) >= faces)
        return RefuseData(kCategory, "a region names face %d of a texture with %u", region.mFaceIndex, faces);
    if (region.mMipIndex < 0 || static_cast<uint32_t>(region.mMipIndex) >= texture.mNumMipLevels)
        return RefuseData(kCategory, "a region names mip %d of a texture with %u", region.mMipIndex,
                          texture.mNumMipLevels);
    if (region.mDataSize < 0 || region.mPitch < 0 || region.mSlicePitch < 0 || region.mMipCount < 0)
        return RefuseData(kCategory, "a region has a negative size");
    const SurfaceShape shape = ShapeOf(texture, region.mMipIndex);
    if (shape.mBlockRows == 0)
        return true;
    const uint64_t rowBytes = std::min<uint64_t>(shape.mRowBytes, static_cast<uint64_t>(region.mPitch));
    const uint64_t needed = (shape.mDepth - 1) * static_cast<uint64_t>(region.mSlicePitch) +
                            (shape.mBlockRows - 1) * static_cast<uint64_t>(region.mPitch) + rowBytes;
    if (static_cast<uint64_t>(region.mDataSize) < needed)
        return RefuseData(kCategory, "a region of %d bytes is shorter than its %llu bytes of rows", region.mDataSize,
                          static_cast<unsigned long long>(needed));
    return true;
}

MetaClassDescription* StreamHeaderType()
{
    return GetMetaClassDescription<QXTexture::StreamHeader>();
}

MetaClassDescription* RegionHeaderType()
{
    return GetMetaClassDescription<QXTexture::RegionStreamHeader>();
}

int32_t SerializeRecord(MetaStream& stream, void* record, MetaClassDescription* type)
{
    return MetaOperation_SerializeDefault(record, type, nullptr, &stream);
}

// The regions in the writer's order.
template <class Visit>
bool ForEachWrittenRegion(const QXTexture& texture, Visit&& visit)
{
    const uint32_t faces = texture.GetFaceCount();
    for (int32_t mip = static_cast<int32_t>(texture.mNumMipLevels) - 1; mip >= 0; --mip)
        for (uint32_t face = 0; face < faces; ++face)
            if (!visit(mip, static_cast<int32_t>(face)))
                return false;
    return true;
}

QXTextureLockParams ReadRequest(int32_t mip, int32_t face)
{
    QXTextureLockParams request;
    request.mMipLevel = mip;
    request.mFace = face;
    request.mRead = true;
    return request;
}
} // namespace

int32_t QXTexture::Serialize(MetaStream& stream)
{
    MetaClassDescription* type = GetMetaClassDescription<QXTexture>();
    if (stream.IsRead())
    {
        const int32_t members = MetaOperation_SerializeDefault(this, type, nullptr, &stream);
        if (members != eMetaOp_Succeed)
            return members;
        StreamHeader header;
        const int32_t headerResult = SerializeRecord(stream, &header, StreamHeaderType());
        if (headerResult != eMetaOp_Succeed)
            return headerResult;
        mLoadTime = stream.mReadDeadline;
        AccountTextureMemory(*this, GetTextureTypeMemoryCategory(mType));

        if (header.mRegionCount < 0 || !stream.CountFits(header.mRegionCount, kRegionHeaderBytes))
            return RefuseDataWith(kSerializeError, kCategory, "%d region headers do not fit in the stream",
                                  header.mRegionCount);
        if (!mRegionHeaders.Resize(header.mRegionCount))
            return kSerializeError;
        int64_t regionBytes = 0;
        for (int32_t i = 0; i < header.mRegionCount; ++i)
        {
            RegionStreamHeader& region = mRegionHeaders[i];
            const int32_t result = SerializeRecord(stream, &region, RegionHeaderType());
            if (result != eMetaOp_Succeed)
            {
                mRegionHeaders.ClearElements();
                return result;
            }
            if (region.mMipCount == 0)
                region.mMipCount = 1;
            if (region.mSlicePitch == 0)
                region.mSlicePitch = region.mDataSize;
            if (!RegionFits(*this, region))
            {
                mRegionHeaders.ClearElements();
                return kSerializeError;
            }
            regionBytes += region.mDataSize;
        }
        if (header.mTotalDataSize < 0 || regionBytes > header.mTotalDataSize)
        {
            mRegionHeaders.ClearElements();
            return RefuseDataWith(kSerializeError, kCategory, "regions of %lld bytes in pixel data of %d",
                                  static_cast<long long>(regionBytes), header.mTotalDataSize);
        }

        if (header.mAuxDataCount > 0)
        {
            // A record holds at least its symbol (8 bytes) and its size (4).
            if (!stream.CountFits(header.mAuxDataCount, 12))
            {
                mRegionHeaders.ClearElements();
                return RefuseDataWith(kSerializeError, kCategory, "%d auxiliary records do not fit in the stream",
                                      header.mAuxDataCount);
            }
            stream.BeginBlock();
            MetaClassDescription* auxType = GetMetaClassDescription<AuxiliaryData>();
            for (int32_t i = 0; i < header.mAuxDataCount; ++i)
            {
                AuxiliaryData* record = new AuxiliaryData();
                const int32_t result = record != nullptr ? SerializeRecord(stream, record, auxType) : kSerializeError;
                if (result != eMetaOp_Succeed)
                {
                    delete record;
                    stream.EndBlock();
                    ClearTextureAuxiliaryData(*this);
                    mRegionHeaders.ClearElements();
                    return result;
                }
                AppendAuxiliaryData(record);
            }
            stream.EndBlock();
        }

        const bool switched = stream.BeginAsyncSection();
        mStreamBytesConsumed = 0;
        bool fits = true;
        if (header.mTotalDataSize > 0)
        {
            const uint64_t size = stream.GetSize();
            const uint64_t pos = stream.GetPos();
            fits = size >= pos && size - pos >= static_cast<uint64_t>(header.mTotalDataSize);
            if (fits)
                stream.ReadDataStream(mpPixelData, static_cast<uint64_t>(header.mTotalDataSize));
        }
        if (switched)
            stream.EndAsyncSection();
        if (!fits)
        {
            ClearTextureAuxiliaryData(*this);
            mRegionHeaders.ClearElements();
            return RefuseDataWith(kSerializeError, kCategory, "%d bytes of pixel data are not in the stream",
                                  header.mTotalDataSize);
        }
        return eMetaOp_Succeed;
    }

    if (!stream.IsWrite())
        return eMetaOp_Fail;
    MakeFullyResident();
    mVersion = 9;
    if (mNumMipLevelsAllocated < mNumMipLevels)
        return kSerializeNotWritten;
    // Every surface must give its bytes before anything is written, so a texture whose surfaces
    // cannot be read leaves no half-written file.
    const bool readable = ForEachWrittenRegion(*this, [this](int32_t mip, int32_t face) {
        QXTextureLockedRegion region;
        const bool data = Lock(region, ReadRequest(mip, face)) != nullptr;
        Unlock(region);
        return data;
    });
    if (!readable)
        return RefuseDataWith(kSerializeError, kCategory, "a surface of texture \"%s\" gives no data to write",
                              mName.c_str());

    const int32_t members = MetaOperation_SerializeDefault(this, type, nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    const uint64_t headerPos = stream.GetPos();
    StreamHeader header;
    DCArray<RegionStreamHeader> regions;
    ForEachWrittenRegion(*this, [&regions](int32_t, int32_t) { return regions.Push(RegionStreamHeader()); });
    SerializeRecord(stream, &header, StreamHeaderType());
    for (int32_t i = 0; i < regions.GetSize(); ++i)
        SerializeRecord(stream, &regions[i], RegionHeaderType());
    if (mpAuxDataHead != nullptr)
    {
        stream.BeginBlock();
        for (AuxiliaryData* record = mpAuxDataHead; record != nullptr; record = record->mpNext)
            SerializeRecord(stream, record, GetMetaClassDescription<AuxiliaryData>());
        stream.EndBlock();
        header.mAuxDataCount = mAuxDataCount;
    }

    const bool switched = stream.BeginAsyncSection();
    int32_t index = 0;
    static const uint8_t kZeros[4] = {};
    ForEachWrittenRegion(*this, [&](int32_t mip, int32_t face) {
        QXTextureLockedRegion locked;
        const uint8_t* data = static_cast<const uint8_t*>(Lock(locked, ReadRequest(mip, face)));
        RegionStreamHeader& region = regions[index++];
        const uint32_t rowBytes =
            static_cast<uint32_t>((static_cast<uint64_t>(locked.mBitsPerBlock) * locked.mBlocksPerRow + 7) / 8);
        const uint32_t pitch = (rowBytes + 3) & ~3u;
        region.mFaceIndex = face;
        region.mMipIndex = mip;
        region.mMipCount = 1;
        region.mPitch = static_cast<int32_t>(pitch);
        region.mSlicePitch = static_cast<int32_t>(pitch * locked.mBlockRows);
        region.mDataSize = static_cast<int32_t>(static_cast<uint64_t>(region.mSlicePitch) * locked.mDepth);
        ++header.mRegionCount;
        header.mTotalDataSize += region.mDataSize;
        // Rows are taken at the lock's own pitches, whatever they are, and padded to the stored one.
        const uint32_t lockRowPitch = locked.mRowPitch != 0 ? locked.mRowPitch : rowBytes;
        const uint32_t lockSlicePitch = locked.mSlicePitch != 0 ? locked.mSlicePitch : lockRowPitch * locked.mBlockRows;
        for (uint32_t slice = 0; data != nullptr && slice < locked.mDepth; ++slice)
            for (uint32_t row = 0; row < locked.mBlockRows; ++row)
            {
                stream.SerializeBytes(const_cast<uint8_t*>(data) + static_cast<uint64_t>(slice) * lockSlicePitch +
                                          static_cast<uint64_t>(row) * lockRowPitch,
                                      rowBytes);
                if (pitch > rowBytes)
                    stream.SerializeBytes(const_cast<uint8_t*>(kZeros), pitch - rowBytes);
            }
        Unlock(locked);
        return true;
    });
    if (switched)
        stream.EndAsyncSection();

    const uint64_t endPos = stream.GetPos();
    stream.SetPos(headerPos);
    SerializeRecord(stream, &header, StreamHeaderType());
    for (int32_t i = 0; i < regions.GetSize(); ++i)
        SerializeRecord(stream, &regions[i], RegionHeaderType());
    stream.SetPos(endPos);
    return eMetaOp_Succeed;
}

int32_t QXTexture::SerializeComplete(MetaStream& stream)
{
    const int32_t result =
        MetaOperation_SerializeCompleteDefault(this, GetMetaClassDescription<QXTexture>(), nullptr, &stream);
    if (stream.IsRead() && mVersion != 0 && HasStreamData() && mNumSurfacesLoaded != GetWantedSurfaceCount())
    {
        const TextureRequestHooks& hooks = GetTextureRequestHooks();
        if (hooks.updateTexture != nullptr)
            hooks.updateTexture(this, 0, static_cast<float>(mNumMipLevels));
    }
    return result;
}
