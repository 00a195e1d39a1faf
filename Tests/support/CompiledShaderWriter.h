#pragma once

// Writes the bytes a shader pack stores for one compiled shader (the engine only reads them), for
// tests and fuzz seeds: parameter count, bytecode size, the vertex input mask for vertex shaders,
// the seven-byte parameter records, then the bytecode. The counts can be overridden to make damaged
// shaders.

#include <cstdint>
#include <vector>

namespace CompiledShaderWriter
{
using Bytes = std::vector<uint8_t>;

struct Record
{
    uint16_t type = 0;
    uint16_t sizeInWords = 0;
    uint8_t slot = 255;
    uint8_t samplerSlot = 255;
    uint8_t unorderedAccess = 0;
};

struct Shader
{
    bool vertex = false; // writes the vertex input mask
    uint64_t vertexInputMask = 0;
    std::vector<Record> records;
    Bytes bytecode;
    int64_t countOverride = -1;        // the stored parameter count, when not the records'
    int64_t bytecodeSizeOverride = -1; // the stored bytecode size, when not the bytecode's
};

inline void PutLE(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes Write(const Shader& shader)
{
    Bytes out;
    PutLE(out, shader.countOverride >= 0 ? uint64_t(shader.countOverride) : shader.records.size(), 4);
    PutLE(out, shader.bytecodeSizeOverride >= 0 ? uint64_t(shader.bytecodeSizeOverride) : shader.bytecode.size(), 4);
    if (shader.vertex)
        PutLE(out, shader.vertexInputMask, 8);
    for (const Record& r : shader.records)
    {
        PutLE(out, r.type, 2);
        PutLE(out, r.sizeInWords, 2);
        out.push_back(r.slot);
        out.push_back(r.samplerSlot);
        out.push_back(r.unorderedAccess);
    }
    out.insert(out.end(), shader.bytecode.begin(), shader.bytecode.end());
    return out;
}
} // namespace CompiledShaderWriter
