#include "render/d3d11/GFXPlatformShaders.h"

#include "core/diag/Diagnostics.h"
#include "d3d11/D3D11.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShader.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
template <class T>
void ReleaseShaderObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Hands the bytecode to the device call of the stage; the shader object or null when refused.
ID3D11DeviceChild* CreateStageShader(ID3D11Device1* device, uint32_t stage, const uint8_t* bytecode, uint32_t size)
{
    if (device == nullptr)
        return nullptr;
    HRESULT result = E_FAIL;
    ID3D11DeviceChild* made = nullptr;
    switch (stage)
    {
    case kShaderStageVertex:
    {
        ID3D11VertexShader* shader = nullptr;
        result = device->CreateVertexShader(bytecode, size, nullptr, &shader);
        made = shader;
        break;
    }
    case kShaderStagePixel:
    {
        ID3D11PixelShader* shader = nullptr;
        result = device->CreatePixelShader(bytecode, size, nullptr, &shader);
        made = shader;
        break;
    }
    case kShaderStageCompute:
    {
        ID3D11ComputeShader* shader = nullptr;
        result = device->CreateComputeShader(bytecode, size, nullptr, &shader);
        made = shader;
        break;
    }
    default:
    {
        ID3D11GeometryShader* shader = nullptr;
        result = device->CreateGeometryShader(bytecode, size, nullptr, &shader);
        made = shader;
        break;
    }
    }
    if (FAILED(result))
    {
        ReleaseShaderObject(made);
        EngineLog(LogLevel::Report, "Render", "The device refused a stage %u shader (0x%08x)\n", stage,
                  static_cast<uint32_t>(result));
    }
    return made;
}

// The stage interface of a shader object, or null when the object is not a shader of that stage.
template <class T>
T* QueryStage(ID3D11DeviceChild* shader, const IID& id)
{
    void* stage = nullptr;
    if (shader == nullptr || FAILED(shader->QueryInterface(id, &stage)))
        return nullptr;
    return static_cast<T*>(stage);
}
} // namespace

GFXPlatformShader* CreatePlatformShader(uint32_t stage, const uint8_t* bytes, size_t size)
{
    // The parse record holds 122 records: kept off the stack of the creation job.
    std::unique_ptr<CompiledShaderBytes> parsed(new (std::nothrow) CompiledShaderBytes);
    if (!parsed)
        return nullptr;
    const CompiledShaderFault fault = ParseCompiledShaderBytes(stage, bytes, size, *parsed);
    if (fault != CompiledShaderFault::None)
    {
        EngineLog(LogLevel::Report, "Render", "A compiled shader was refused: %s\n",
                  DescribeCompiledShaderFault(fault));
        return nullptr;
    }

    GFXPlatformShader* shader = new (std::nothrow) GFXPlatformShader;
    if (shader == nullptr)
        return nullptr;
    shader->mVertexInputMask = parsed->vertexInputMask;
    for (uint32_t i = 0; i < parsed->parameterCount; ++i)
    {
        const CompiledShaderParameter& record = parsed->parameters[i];
        GFXShaderParameterEntry& entry = shader->mParameters[record.type];
        entry.mSize = record.sizeInWords;
        entry.mSlot = record.slot;
        entry.mSamplerSlot = record.samplerSlot;
        entry.mUnorderedAccess = record.unorderedAccess;
    }

    // Direct3D reads the bytecode as 32-bit tokens: it goes over in a buffer of its own, which a
    // vertex shader keeps for the input layouts made against it.
    const uint32_t bytecodeSize = parsed->bytecodeSize;
    uint8_t* bytecode = new (std::nothrow) uint8_t[bytecodeSize == 0 ? 1 : bytecodeSize];
    if (bytecode == nullptr)
    {
        delete shader;
        return nullptr;
    }
    if (bytecodeSize != 0)
        std::memcpy(bytecode, parsed->bytecode, bytecodeSize);
    ID3D11DeviceChild* made = CreateStageShader(RenderDevice::GetDevice(), stage, bytecode, bytecodeSize);
    if (stage == kShaderStageVertex)
    {
        shader->mpBytecode = bytecode;
        shader->mBytecodeSize = bytecodeSize;
    }
    else
        delete[] bytecode;

    ReleaseShaderObject(shader->mpShader);
    shader->mpShader = made;
    GPUMemoryStats::SetRecord(GetGPUMemoryStats(), shader->mObject.mMemory, eGPUMemory_EffectProgram, bytecodeSize);
    shader->mStage = stage;
    return shader;
}

void DeletePlatformShader(GFXPlatformShader* shader)
{
    if (shader == nullptr)
        return;
    delete[] shader->mpBytecode;
    shader->mpBytecode = nullptr;
    shader->mBytecodeSize = 0;
    ReleaseShaderObject(shader->mpShader);
    GPUMemoryStats::RemoveRecord(GetGPUMemoryStats(), shader->mObject.mMemory);
    delete shader;
}

GFXPlatformProgram* CreatePlatformProgram(GFXPlatformShader* vertex, GFXPlatformShader* pixel,
                                          GFXPlatformShader* geometry)
{
    GFXPlatformProgram* program = new (std::nothrow) GFXPlatformProgram;
    if (program == nullptr)
        return nullptr;
    program->mpVertexShaderRecord = vertex;
    // A stage's registers are copied only when its shader answers as a shader of that stage, so a
    // program never binds parameters for a stage it has no shader in.
    if (vertex != nullptr)
        program->mpVertexShader = QueryStage<ID3D11VertexShader>(vertex->mpShader, IID_ID3D11VertexShader);
    if (program->mpVertexShader != nullptr)
        for (uint32_t type = 0; type < kGFXParameterTypeCount; ++type)
        {
            const GFXShaderParameterEntry& entry = vertex->mParameters[type];
            program->mParameters[type].mVertexSize = entry.mSize;
            program->mParameters[type].mVertexSlot = entry.mSlot;
            program->mParameters[type].mVertexSamplerSlot = entry.mSamplerSlot;
        }
    if (pixel != nullptr)
        program->mpPixelShader = QueryStage<ID3D11PixelShader>(pixel->mpShader, IID_ID3D11PixelShader);
    if (program->mpPixelShader != nullptr)
        for (uint32_t type = 0; type < kGFXParameterTypeCount; ++type)
        {
            const GFXShaderParameterEntry& entry = pixel->mParameters[type];
            program->mParameters[type].mPixelSize = entry.mSize;
            program->mParameters[type].mPixelSlot = entry.mSlot;
            program->mParameters[type].mPixelSamplerSlot = entry.mSamplerSlot;
            program->mParameters[type].mPixelUnorderedAccess = entry.mUnorderedAccess;
        }
    if (geometry != nullptr)
        program->mpGeometryShader = QueryStage<ID3D11GeometryShader>(geometry->mpShader, IID_ID3D11GeometryShader);
    if (program->mpGeometryShader != nullptr)
        for (uint32_t type = 0; type < kGFXParameterTypeCount; ++type)
        {
            const GFXShaderParameterEntry& entry = geometry->mParameters[type];
            program->mParameters[type].mGeometrySize = entry.mSize;
            program->mParameters[type].mGeometrySlot = entry.mSlot;
            program->mParameters[type].mGeometrySamplerSlot = entry.mSamplerSlot;
        }
    return program;
}

void DeletePlatformProgram(GFXPlatformProgram* program)
{
    if (program == nullptr)
        return;
    ReleaseShaderObject(program->mpGeometryShader);
    ReleaseShaderObject(program->mpPixelShader);
    ReleaseShaderObject(program->mpVertexShader);
    program->mpVertexShaderRecord = nullptr;
    GPUMemoryStats::RemoveRecord(GetGPUMemoryStats(), program->mObject.mMemory);
    delete program;
}

GFXPlatformShader* GetPlatformProgramVertexShader(const GFXPlatformProgram* program)
{
    return program != nullptr ? program->mpVertexShaderRecord : nullptr;
}
