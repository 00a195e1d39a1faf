#pragma once

// Set-up and helpers shared by the meta stream fuzz targets.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "streams/DataStream.h"
#include "streams/StreamsStartUp.h"

// The engine up to the stream layer: the heaps and the described types a meta stream needs
// (run once, from LLVMFuzzerInitialize, on the thread that then runs the streams).
inline void StartMetaStreamFuzz()
{
    StartUpToStreams();
}

// Offset of a member of a described record that is not standard layout (it holds containers),
// measured on an object of the record.
template <class T>
int64_t OffsetIn(const T& probe, const void* member)
{
    return static_cast<int64_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&probe));
}

// Writes every byte of `written` to <folder>/seed<seed><extension>; a file that cannot be made is
// skipped.
inline void WriteSeedFile(const char* folder, int seed, const char* extension, const Ptr<DataStream>& written)
{
    std::vector<uint8_t> bytes(written->GetSize());
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    written->Read(op);
    const std::string path = std::string(folder) + "/seed" + std::to_string(seed) + extension;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
