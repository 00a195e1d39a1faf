#pragma once

// Writes shader packs (the engine only reads them), for tests, fuzz seeds and the sample game: the
// 20-byte header, the 28-byte shader records, the program records (sampler overrides, then passes
// of 16 bytes for compute programs and 36 for the others), then the compiled shaders' bytes after
// the tables, the whole wrapped in a plain container ("NCVH", payload length, payload). Counts and
// the tables' end can be overridden to make damaged packs.

#include <cstdint>
#include <vector>

namespace ShaderPackWriter
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMagic = 0x844FF3C8u;
constexpr uint32_t kVersion = 117;

struct Shader
{
    uint32_t stage = 0; // 0 vertex, 1 pixel, 2 geometry, 3 compute
    uint32_t mask[4] = {0, 0, 0, 0};
    Bytes bytes;                 // the compiled shader (CompiledShaderWriter's form)
    int64_t offsetOverride = -1; // the stored offset, when not where the bytes are written
};

struct Override
{
    uint32_t slot = 0;
    uint32_t state = 0;
    uint32_t mask = 0;
};

struct Pass
{
    uint32_t stateValue[3] = {0, 0, 0};
    uint32_t stateMask[3] = {0, 0, 0};
    int32_t shaders[3] = {-1, -1, -1}; // graphics: vertex, pixel, geometry
    uint32_t groupSize[3] = {0, 0, 0}; // compute
    int32_t computeShader = -1;        // compute
};

struct Program
{
    int32_t effectType = 0;
    uint32_t features[3] = {0, 0, 0}; // feature i in bit i % 32 of word i / 32
    uint64_t materialKey = 0;
    int32_t quality = 0;
    bool compute = false; // writes the 16-byte pass form
    std::vector<Override> overrides;
    std::vector<Pass> passes;
    int64_t passCountOverride = -1;
    int64_t overrideCountOverride = -1;
};

struct Pack
{
    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    std::vector<Shader> shaders;
    std::vector<Program> programs;
    int64_t tablesEndOverride = -1;
};

inline void Put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void Put64(Bytes& out, uint64_t value)
{
    Put32(out, uint32_t(value));
    Put32(out, uint32_t(value >> 32));
}

inline uint32_t Count(int64_t override, size_t actual)
{
    return override >= 0 ? uint32_t(override) : uint32_t(actual);
}

// The pack's logical bytes (what a container stream over it reads).
inline Bytes WritePayload(const Pack& pack)
{
    Bytes programs;
    for (const Program& program : pack.programs)
    {
        Put32(programs, uint32_t(program.effectType));
        for (uint32_t word : program.features)
            Put32(programs, word);
        Put64(programs, program.materialKey);
        Put32(programs, uint32_t(program.quality));
        Put32(programs, Count(program.passCountOverride, program.passes.size()));
        Put32(programs, Count(program.overrideCountOverride, program.overrides.size()));
        for (const Override& entry : program.overrides)
        {
            Put32(programs, entry.slot);
            Put32(programs, entry.state);
            Put32(programs, entry.mask);
        }
        for (const Pass& pass : program.passes)
        {
            if (program.compute)
            {
                for (uint32_t size : pass.groupSize)
                    Put32(programs, size);
                Put32(programs, uint32_t(pass.computeShader));
                continue;
            }
            for (uint32_t value : pass.stateValue)
                Put32(programs, value);
            for (uint32_t mask : pass.stateMask)
                Put32(programs, mask);
            for (int32_t index : pass.shaders)
                Put32(programs, uint32_t(index));
        }
    }
    const uint32_t tablesEnd = uint32_t(20 + 28 * pack.shaders.size() + programs.size());
    Bytes out;
    Put32(out, pack.magic);
    Put32(out, pack.version);
    Put32(out, uint32_t(pack.programs.size()));
    Put32(out, uint32_t(pack.shaders.size()));
    Put32(out, pack.tablesEndOverride >= 0 ? uint32_t(pack.tablesEndOverride) : tablesEnd);
    uint32_t offset = tablesEnd;
    for (const Shader& shader : pack.shaders)
    {
        Put32(out, shader.stage);
        for (uint32_t word : shader.mask)
            Put32(out, word);
        Put32(out, shader.offsetOverride >= 0 ? uint32_t(shader.offsetOverride) : offset);
        Put32(out, uint32_t(shader.bytes.size()));
        offset += uint32_t(shader.bytes.size());
    }
    out.insert(out.end(), programs.begin(), programs.end());
    for (const Shader& shader : pack.shaders)
        out.insert(out.end(), shader.bytes.begin(), shader.bytes.end());
    return out;
}

// A plain container around the bytes: "NCVH", the payload length, the payload.
inline Bytes WrapPlainContainer(const Bytes& payload)
{
    Bytes out{'N', 'C', 'V', 'H'};
    Put64(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes Write(const Pack& pack)
{
    return WrapPlainContainer(WritePayload(pack));
}
} // namespace ShaderPackWriter
