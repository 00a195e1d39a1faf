// libFuzzer target of the legacy enciphered meta stream reader: reads the input through the
// wrapper of each legacy version, whole and in pieces.
// With LEGACY_FUZZ_SEEDS=<folder> set, seeds are first written there in each version's form.

#include "FuzzSupport.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamLegacyEncrypted.h"
#include "streams/MemoryStreams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

Ptr<Blowfish> gCipher;

void WriteSeeds(const char* folder)
{
    for (uint32_t version = 1; version <= 3; ++version)
    {
        uint32_t block = 0, a = 0, b = 0;
        DataStreamLegacyEncrypted::GetScheme(version, block, a, b);
        std::vector<uint8_t> bytes = {'S', 'E', 'B', 'M'};
        for (uint32_t i = 0; i < block * 10 + 13; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 31 + version));
        for (uint32_t d = 0; (d + 1) * block <= bytes.size() - 4; ++d)
            EncodeLegacyBlock(*gCipher, version, d, bytes.data() + 4 + d * block);
        const std::string path = std::string(folder) + "/v" + std::to_string(version);
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToStreams);
    gCipher = Ptr<Blowfish>(new Blowfish("fuzz key"));
    if (const char* folder = std::getenv("LEGACY_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t version = 1 + data[0] % 3;
    Ptr<DataStream> under = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
    Ptr<DataStream> stream(new DataStreamLegacyEncrypted(under, ResourceAddress(), gCipher, version, 4));
    std::vector<uint8_t> out(size + 64);
    DataStreamOp whole;
    whole.mpBuffer = out.data();
    whole.mOffset = 4;
    whole.mSize = static_cast<uint32_t>(out.size());
    stream->Read(whole);
    for (uint64_t at = 4; at < size; at += 37)
    {
        DataStreamOp piece;
        piece.mpBuffer = out.data();
        piece.mOffset = at;
        piece.mSize = 50;
        stream->Read(piece);
    }
    return 0;
}
