// libFuzzer target of the container stream reader: opens the input as a container and reads its
// payload synchronously, asynchronously and through a bounded view.
// With CONTAINER_FUZZ_SEEDS=<folder> set, the seeds are first written there by the engine's own
// container writer (one file per kind).

#include "FuzzSupport.h"
#include "core/jobs/JobScheduler.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/MemoryStreams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

Ptr<DataStream> Buffer(const uint8_t* data, size_t size)
{
    return CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
}

void WriteSeeds(const char* folder)
{
    std::vector<uint8_t> payload(0x9000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>((i * 7) % 251 / (1 + i % 3));
    struct Kind
    {
        const char* name;
        bool compress, encipher;
        uint32_t type;
    } kinds[] = {{"plain", false, false, 0},    {"deflate", true, false, 0},         {"oodle", true, false, 1},
                 {"enciphered", true, true, 0}, {"enciphered_oodle", true, true, 1}, {"cipher_only", false, true, 0}};
    for (const Kind& kind : kinds)
    {
        ContainerWriteParams params;
        params.mpSource = Buffer(payload.data(), payload.size());
        params.mpDest = CreateNamedMemoryStream(Symbol("seed"), nullptr);
        params.mWindowSize = 0x4000;
        params.mbCompress = kind.compress;
        params.mbEncipher = kind.encipher;
        params.mCompressionType = kind.type;
        const uint64_t size = WriteContainerStream(params, nullptr);
        std::vector<uint8_t> bytes(size);
        DataStreamOp op;
        op.mpBuffer = bytes.data();
        op.mSize = static_cast<uint32_t>(size);
        params.mpDest->Read(op);
        const std::string path = std::string(folder) + "/" + kind.name;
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
    Blowfish::GetGlobal()->SetKey("fuzz key");
    if (const char* folder = std::getenv("CONTAINER_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> view = OpenContainerStream(Buffer(data, size), 0);
    if (!view)
        return 0;
    const uint64_t payload = view->GetSize();
    const uint32_t n = payload < 0x40000 ? static_cast<uint32_t>(payload) : 0x40000;
    std::vector<uint8_t> out(n + 1);
    DataStreamOp op;
    op.mpBuffer = out.data();
    op.mSize = n;
    view->Read(op);
    DataStreamOp async;
    async.mOffset = payload / 3;
    async.mSize = n / 2 + 1;
    JobHandle<DataStreamOp> handle = view->AsyncRead(async);
    JobScheduler::Get()->Wait(handle);
    Ptr<DataStream> sub = view->CreateSubStream(payload / 2, 100);
    DataStreamOp bounded;
    bounded.mpBuffer = out.data();
    bounded.mOffset = 50;
    bounded.mSize = n < 200 ? n : 200;
    sub->Read(bounded);
    GetContainerCompressedSize(view, 0, payload);
    return 0;
}
