#pragma once

// The bytes a shader pack stores for one compiled shader, read before Direct3D sees the bytecode:
// the parameter count N, the bytecode size S, for vertex shaders the mask of vertex inputs they read,
// N seven-byte parameter records (type, uniform block size in words, register slot, sampler
// register, unordered-access flag; 255 = slot not used), then the S bytes of DXBC bytecode. A
// shader whose header or records are invalid is refused whole.

#include <cstddef>
#include <cstdint>

// The stage a creation job names: 0 vertex, 1 pixel, 2 geometry, 3 compute (any other: geometry).
constexpr uint32_t kShaderStageVertex = 0;
constexpr uint32_t kShaderStagePixel = 1;
constexpr uint32_t kShaderStageGeometry = 2;
constexpr uint32_t kShaderStageCompute = 3;

constexpr uint8_t kShaderSlotUnused = 255;

struct CompiledShaderParameter
{
    uint16_t type = 0;        // effect parameter type, below 122
    uint16_t sizeInWords = 0; // uniform block size; 0 for parameters that are not uniform buffers
    uint8_t slot = kShaderSlotUnused;
    uint8_t samplerSlot = kShaderSlotUnused;
    uint8_t unorderedAccess = 0; // 1: bound as an unordered-access view
};

struct CompiledShaderBytes
{
    static constexpr uint32_t kMaxParameters = 122;

    uint32_t parameterCount = 0;
    CompiledShaderParameter parameters[kMaxParameters]; // in the order the records are stored
    uint64_t vertexInputMask = 0;      // vertex shaders: bit (semantic index x 8 + semantic kind) per input read
    const uint8_t* bytecode = nullptr; // inside the caller's bytes
    uint32_t bytecodeSize = 0;
};

enum class CompiledShaderFault : uint8_t
{
    None,
    TooManyParameters, // N above 122
    Truncated,         // the header, the mask, a record or the S bytecode bytes run past the bytes
    TypeOutOfRange,    // a parameter type of 122 or more
    UniformSizeZero,   // a uniform-buffer type (0 to 29) with no block size
    UniformTooLarge,   // a uniform block over 16,384 words, Direct3D's largest constant buffer
    SlotOutOfRange,    // a register past Direct3D's slots for its kind
    SamplerOutOfRange, // a sampler register past Direct3D's 16
};

const char* DescribeCompiledShaderFault(CompiledShaderFault fault);

// Reads one shader's bytes for the given stage. On a fault, out holds what was read before it.
CompiledShaderFault ParseCompiledShaderBytes(uint32_t stage, const uint8_t* bytes, size_t size,
                                             CompiledShaderBytes& out);
