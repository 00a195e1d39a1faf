#include "streams/DataStreamLegacyEncrypted.h"

#include "streams/Blowfish.h"

#include <cstring>

namespace
{

enum class Treatment
{
    Plain,
    Cipher,
    Complement
};

Treatment TreatmentOf(uint64_t index, uint32_t cipherEvery, uint32_t complementEvery)
{
    if (index % cipherEvery == 0)
        return Treatment::Cipher;
    if (index % complementEvery == 0)
        return Treatment::Complement;
    return Treatment::Plain;
}

void Complement(uint8_t* block, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        block[i] = static_cast<uint8_t>(~block[i]);
}

} // namespace

bool DataStreamLegacyEncrypted::GetScheme(uint32_t version, uint32_t& blockSize, uint32_t& cipherEvery,
                                          uint32_t& complementEvery)
{
    switch (version)
    {
    case 1:
        blockSize = 0x40;
        cipherEvery = 0x40;
        complementEvery = 0x64;
        return true;
    case 2:
        blockSize = 0x80;
        cipherEvery = 0x20;
        complementEvery = 0x50;
        return true;
    case 3:
        blockSize = 0x100;
        cipherEvery = 0x08;
        complementEvery = 0x18;
        return true;
    default: return false;
    }
}

void EncodeLegacyBlock(const Blowfish& cipher, uint32_t version, uint64_t index, uint8_t* block)
{
    uint32_t size = 0, cipherEvery = 0, complementEvery = 0;
    if (!DataStreamLegacyEncrypted::GetScheme(version, size, cipherEvery, complementEvery))
        return;
    switch (TreatmentOf(index, cipherEvery, complementEvery))
    {
    case Treatment::Cipher: cipher.EncryptBuffer(block, size); break;
    case Treatment::Complement: Complement(block, size); break;
    case Treatment::Plain: break;
    }
}

DataStreamLegacyEncrypted::DataStreamLegacyEncrypted(const Ptr<DataStream>& stream, const ResourceAddress& address,
                                                     const Ptr<Blowfish>& cipher, uint32_t version,
                                                     uint32_t headerLength)
    : DataStream(address), mpStream(stream), mpCipher(cipher), mHeaderLength(headerLength)
{
    if (!GetScheme(version, mBlockSize, mCipherEvery, mComplementEvery))
        GetScheme(1, mBlockSize, mCipherEvery, mComplementEvery);
}

DataStreamLegacyEncrypted::~DataStreamLegacyEncrypted() = default;

bool DataStreamLegacyEncrypted::ReadBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    if (op.mSize == 0)
        return true;
    if (!mpStream || op.mpBuffer == nullptr)
        return false;
    // Positions before the enciphered data hold nothing this stream can give.
    if (op.mOffset < mHeaderLength)
        return false;
    uint64_t p = op.mOffset - mHeaderLength;
    uint8_t* dest = static_cast<uint8_t*>(op.mpBuffer);
    uint32_t wanted = op.mSize;
    while (wanted > 0)
    {
        const uint64_t d = p / mBlockSize;
        const uint32_t e = static_cast<uint32_t>(p % mBlockSize);
        if (static_cast<int64_t>(d) != mHeldBlock)
        {
            DataStreamOp read = op;
            read.mpAllocator = nullptr;
            read.mpBuffer = mBlock;
            read.mSize = mBlockSize;
            read.mOffset = mHeaderLength + d * mBlockSize;
            read.mProcessed = 0;
            if (!mpStream->Read(read))
            {
                mHeldBlock = -1;
                return false;
            }
            if (read.mProcessed == mBlockSize && mpCipher)
            {
                switch (TreatmentOf(d, mCipherEvery, mComplementEvery))
                {
                case Treatment::Cipher: mpCipher->DecryptBuffer(mBlock, mBlockSize); break;
                case Treatment::Complement: Complement(mBlock, mBlockSize); break;
                case Treatment::Plain: break;
                }
            }
            mHeldBlock = static_cast<int64_t>(d);
            mHeldBytes = static_cast<int32_t>(read.mProcessed);
        }
        const uint32_t held = static_cast<uint32_t>(mHeldBytes);
        const uint32_t available = held > e ? held - e : 0;
        const uint32_t n = available < wanted ? available : wanted;
        std::memcpy(dest, mBlock + e, n);
        dest += n;
        wanted -= n;
        p += n;
        op.mProcessed += n;
        // A short block is the end of the data.
        if (held < mBlockSize || n == 0)
            break;
    }
    return true;
}

bool DataStreamLegacyEncrypted::WriteBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return false;
}

void DataStreamLegacyEncrypted::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    if (mpStream)
        mpStream->GetInfo(info, flags);
}
