#pragma once

// The read-only stream that older enciphered meta streams are read through: everything after the
// header (the magic) is stored in blocks, each of them deciphered, complemented or left as stored
// according to its index and the legacy version. This obscures the data; it protects nothing.

#include "streams/DataStream.h"

class Blowfish;

class DataStreamLegacyEncrypted : public DataStream
{
public:
    static constexpr uint32_t kMaxBlockSize = 0x100;

    // The block size and the two numbers of a legacy version (1 to 3): a block whose index is a
    // multiple of cipherEvery is enciphered, else one whose index is a multiple of complementEvery
    // is complemented; other blocks are stored plain. False for an unknown version.
    static bool GetScheme(uint32_t version, uint32_t& blockSize, uint32_t& cipherEvery, uint32_t& complementEvery);

    // Versions outside 1 to 3 read as version 1.
    DataStreamLegacyEncrypted(const Ptr<DataStream>& stream, const ResourceAddress& address,
                              const Ptr<Blowfish>& cipher, uint32_t version, uint32_t headerLength);
    ~DataStreamLegacyEncrypted() override;

    // Runs on the calling thread rather than as a read job of its own: the only transfer is the
    // read of the wrapped stream, which goes through that stream's own Read (and its queue). A job
    // of this stream would hold the transfer slot while the wrapped read waited behind it.
    bool Read(DataStreamOp& op) override { return ReadBlocking(op); }
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;

    Ptr<DataStream> mpStream;
    Ptr<Blowfish> mpCipher;
    uint32_t mHeaderLength = 0;
    uint32_t mBlockSize = 0;
    uint32_t mCipherEvery = 0;
    uint32_t mComplementEvery = 0;
    int64_t mHeldBlock = -1;
    int32_t mHeldBytes = 0;
    uint8_t mBlock[kMaxBlockSize];
};

// Turns one full block of plain bytes into its stored form (the inverse of what the reader does),
// for tools and tests that make legacy files.
void EncodeLegacyBlock(const Blowfish& cipher, uint32_t version, uint64_t index, uint8_t* block);
