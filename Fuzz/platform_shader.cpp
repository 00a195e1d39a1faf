// libFuzzer target of a shader pack's compiled shader bytes. The first byte picks the stage (0
// vertex, 1 pixel, 2 geometry, 3 compute, any other geometry); the rest is read as one shader's
// bytes. A shader that parses has at most 122 records, each inside the format and Direct3D's
// limits, and a bytecode span inside the input; that bytecode then goes to the recording device's
// Create*Shader of the stage: it is made or refused with one validation message, and nothing stays
// alive. At exit, how many shaders parsed and were refused, and how many creations were made and
// refused. With PLATFORM_SHADER_FUZZ_SEEDS=<folder> set, the test shaders are written there first,
// packed with parameter records.

#include "FuzzRecordingDevice.h"
#include "dxbcasm/TestShaders.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "support/CompiledShaderWriter.h"

#include <vector>

namespace
{
uint64_t gParsedShaders = 0;
uint64_t gRefusedShaders = 0;

uint8_t PackedStageOf(dxbcasm::Stage stage)
{
    switch (stage)
    {
    case dxbcasm::Stage::Vertex: return kShaderStageVertex;
    case dxbcasm::Stage::Pixel: return kShaderStagePixel;
    case dxbcasm::Stage::Geometry: return kShaderStageGeometry;
    case dxbcasm::Stage::Compute: return kShaderStageCompute;
    }
    return kShaderStageGeometry;
}

void WritePlatformShaderSeeds(const char* folder)
{
    int index = 0;
    for (const dxbcasm::TestShaderInfo& info : dxbcasm::kTestShaders)
    {
        CompiledShaderWriter::Shader shader;
        shader.vertex = info.stage == dxbcasm::Stage::Vertex;
        shader.vertexInputMask = 0x41;
        shader.records = {
            {0, 64, 0, 255, 0}, {29, 16384, 13, 255, 0}, {35, 0, 7, 255, 1}, {43, 0, 0, 0, 0}, {121, 0, 127, 15, 0}};
        shader.bytecode = dxbcasm::MakeTestShader(info.shader);
        std::vector<uint8_t> seed{PackedStageOf(info.stage)};
        const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        WriteSeedBytes(folder, index++, ".shader", seed);
    }
    // The most records a shader may have.
    CompiledShaderWriter::Shader full;
    for (uint16_t type = 0; type < 122; ++type)
        full.records.push_back({type, uint16_t(type < 30 ? 4 : 0), uint8_t(type < 30 ? type % 14 : type), 255, 0});
    full.bytecode = dxbcasm::MakeTestShader(dxbcasm::TestShader::ConstantColourPixel);
    std::vector<uint8_t> seed{kShaderStagePixel};
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(full);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    WriteSeedBytes(folder, index++, ".shader", seed);
}

void PrintPlatformShaderOutcomes()
{
    std::fprintf(stderr, "compiled shaders: %llu parsed, %llu refused\n", (unsigned long long)gParsedShaders,
                 (unsigned long long)gRefusedShaders);
    PrintFuzzShaderOutcomes();
}

dxbc::ProgramType DeviceStage(uint32_t stage)
{
    switch (stage)
    {
    case kShaderStageVertex: return dxbc::ProgramType::Vertex;
    case kShaderStagePixel: return dxbc::ProgramType::Pixel;
    case kShaderStageCompute: return dxbc::ProgramType::Compute;
    default: return dxbc::ProgramType::Geometry;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("PLATFORM_SHADER_FUZZ_SEEDS"))
        WritePlatformShaderSeeds(folder);
    FuzzDeviceBaseline();
    std::atexit(&PrintPlatformShaderOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t stage = data[0];
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    // The parse struct is large (122 records): one for the run.
    static CompiledShaderBytes parsed;
    if (ParseCompiledShaderBytes(stage, bytes, length, parsed) != CompiledShaderFault::None)
    {
        ++gRefusedShaders;
        return 0;
    }
    ++gParsedShaders;
    if (parsed.parameterCount > CompiledShaderBytes::kMaxParameters || parsed.bytecode < bytes ||
        parsed.bytecode + parsed.bytecodeSize > bytes + length)
        std::abort();
    for (uint32_t i = 0; i < parsed.parameterCount; ++i)
    {
        const CompiledShaderParameter& p = parsed.parameters[i];
        if (p.type >= 122 || (p.type < 30 && (p.sizeInWords == 0 || p.sizeInWords > 16384)) ||
            (p.samplerSlot != kShaderSlotUnused && p.samplerSlot >= 16) ||
            (p.slot != kShaderSlotUnused && p.slot >= 128))
            std::abort();
    }
    CreateFuzzShader(DeviceStage(stage), parsed.bytecode, parsed.bytecodeSize);
    CheckFuzzDeviceEmpty();
    return 0;
}
