#include "render/d3d11/CompiledShaderBytes.h"

#include "d3d11/D3D11.h"
#include "render/effects/EffectParameterTypes.h"

namespace
{
// A uniform block binds as one constant buffer: 4,096 constants of four words.
constexpr uint32_t kMaxUniformWords = D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 4;
constexpr size_t kShaderHeaderBytes = 8;
constexpr size_t kParameterRecordBytes = 7;

// Reads little-endian values in order, never past the end.
class ShaderByteReader
{
public:
    ShaderByteReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    bool Has(size_t count) const { return mSize - mAt >= count; }
    uint64_t Take(size_t count)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t(mBytes[mAt + i]) << (8 * i);
        mAt += count;
        return value;
    }
    const uint8_t* Here() const { return mBytes + mAt; }

private:
    const uint8_t* mBytes;
    size_t mSize;
    size_t mAt = 0;
};

// Direct3D's register count for what the parameter binds: constant buffers for uniform types,
// unordered-access slots for views bound for writing, shader resources for the rest.
uint32_t SlotCount(const CompiledShaderParameter& parameter)
{
    if (parameter.type < kEffectUniformBufferTypeCount)
        return D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    if (parameter.unorderedAccess == 1)
        return D3D11_PS_CS_UAV_REGISTER_COUNT;
    return D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
}

CompiledShaderFault CheckParameter(const CompiledShaderParameter& parameter)
{
    if (parameter.type >= kEffectParameterTypeCount)
        return CompiledShaderFault::TypeOutOfRange;
    const bool uniform = parameter.type < kEffectUniformBufferTypeCount;
    if (uniform && parameter.sizeInWords == 0)
        return CompiledShaderFault::UniformSizeZero;
    if (uniform && parameter.sizeInWords > kMaxUniformWords)
        return CompiledShaderFault::UniformTooLarge;
    if (parameter.slot != kShaderSlotUnused && parameter.slot >= SlotCount(parameter))
        return CompiledShaderFault::SlotOutOfRange;
    if (parameter.samplerSlot != kShaderSlotUnused && parameter.samplerSlot >= D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT)
        return CompiledShaderFault::SamplerOutOfRange;
    return CompiledShaderFault::None;
}
} // namespace

const char* DescribeCompiledShaderFault(CompiledShaderFault fault)
{
    switch (fault)
    {
    case CompiledShaderFault::None: return "no fault";
    case CompiledShaderFault::TooManyParameters: return "more than 122 parameter records";
    case CompiledShaderFault::Truncated: return "the shader's bytes end early";
    case CompiledShaderFault::TypeOutOfRange: return "a parameter type of 122 or more";
    case CompiledShaderFault::UniformSizeZero: return "a uniform buffer parameter of size 0";
    case CompiledShaderFault::UniformTooLarge: return "a uniform buffer over 16384 words";
    case CompiledShaderFault::SlotOutOfRange: return "a register slot past the device's limit";
    case CompiledShaderFault::SamplerOutOfRange: return "a sampler slot past the device's limit";
    }
    return "unknown fault";
}

CompiledShaderFault ParseCompiledShaderBytes(uint32_t stage, const uint8_t* bytes, size_t size,
                                             CompiledShaderBytes& out)
{
    out.parameterCount = 0;
    out.vertexInputMask = 0;
    out.bytecode = nullptr;
    out.bytecodeSize = 0;
    ShaderByteReader reader(bytes, bytes ? size : 0);
    if (!reader.Has(kShaderHeaderBytes))
        return CompiledShaderFault::Truncated;
    const uint32_t count = uint32_t(reader.Take(4));
    const uint32_t bytecodeSize = uint32_t(reader.Take(4));
    if (count > CompiledShaderBytes::kMaxParameters)
        return CompiledShaderFault::TooManyParameters;
    if (stage == kShaderStageVertex)
    {
        if (!reader.Has(sizeof(uint64_t)))
            return CompiledShaderFault::Truncated;
        out.vertexInputMask = reader.Take(sizeof(uint64_t));
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!reader.Has(kParameterRecordBytes))
            return CompiledShaderFault::Truncated;
        CompiledShaderParameter parameter;
        parameter.type = uint16_t(reader.Take(2));
        parameter.sizeInWords = uint16_t(reader.Take(2));
        parameter.slot = uint8_t(reader.Take(1));
        parameter.samplerSlot = uint8_t(reader.Take(1));
        parameter.unorderedAccess = uint8_t(reader.Take(1));
        if (const CompiledShaderFault fault = CheckParameter(parameter); fault != CompiledShaderFault::None)
            return fault;
        out.parameters[out.parameterCount++] = parameter;
    }
    // The bytecode is the S bytes after the records; bytes past them are not the shader's.
    if (!reader.Has(bytecodeSize))
        return CompiledShaderFault::Truncated;
    out.bytecode = reader.Here();
    out.bytecodeSize = bytecodeSize;
    return CompiledShaderFault::None;
}
