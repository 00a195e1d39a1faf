// libFuzzer target of a shader pack's compiled shader bytes. The first byte picks the stage (0
// vertex, 1 pixel, 2 geometry, 3 compute, any other geometry); the rest is read as one shader's
// bytes and goes to CreatePlatformShader on the recording render device. A shader that parses has at
// most 122 records, each inside the format and Direct3D's limits, and a bytecode span inside the
// input; exactly those make a shader record, whose entries are the records' and whose Direct3D
// shader exists unless the device refused the bytecode with one validation message. After deleting
// the record nothing stays alive and the statistics count nothing. At exit, how many shaders parsed
// and were refused, and how many device shaders were made and refused. With
// PLATFORM_SHADER_FUZZ_SEEDS=<folder> set, the test shaders are written there first, packed with
// parameter records.

#include "FuzzRecordingDevice.h"
#include "dxbcasm/TestShaders.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXPlatformShaders.h"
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

// The live objects once the render device and its platform context exist.
size_t gBaseline = 0;

// The entries of a made record are exactly the parsed records' (a later record of the same type
// wins), and every other type is unused.
void CheckShaderEntries(const GFXPlatformShader& shader, const CompiledShaderBytes& parsed)
{
    static GFXShaderParameterEntry expected[kGFXParameterTypeCount];
    for (GFXShaderParameterEntry& entry : expected)
        entry = GFXShaderParameterEntry{};
    for (uint32_t i = 0; i < parsed.parameterCount; ++i)
    {
        const CompiledShaderParameter& p = parsed.parameters[i];
        expected[p.type] = GFXShaderParameterEntry{p.sizeInWords, p.slot, p.samplerSlot, p.unorderedAccess};
    }
    for (uint32_t type = 0; type < kGFXParameterTypeCount; ++type)
    {
        const GFXShaderParameterEntry& a = shader.mParameters[type];
        const GFXShaderParameterEntry& b = expected[type];
        if (a.mSize != b.mSize || a.mSlot != b.mSlot || a.mSamplerSlot != b.mSamplerSlot ||
            a.mUnorderedAccess != b.mUnorderedAccess)
            std::abort();
    }
    if (shader.mVertexInputMask != parsed.vertexInputMask || shader.mObject.mMemory.mSize != parsed.bytecodeSize)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("PLATFORM_SHADER_FUZZ_SEEDS"))
        WritePlatformShaderSeeds(folder);
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    gBaseline = d3d11rec::Census().size();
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
    const bool valid = ParseCompiledShaderBytes(stage, bytes, length, parsed) == CompiledShaderFault::None;
    GFXPlatformShader* shader = CreatePlatformShader(stage, bytes, length);
    if (valid != (shader != nullptr))
        std::abort();
    if (!valid)
    {
        ++gRefusedShaders;
        if (!d3d11rec::Messages().empty())
            std::abort(); // refused before the device saw anything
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
    CheckShaderEntries(*shader, parsed);
    // Made, or refused by the device with exactly one message.
    FuzzShaderOutcomes& outcomes = GetFuzzShaderOutcomes();
    if (shader->mpShader != nullptr && d3d11rec::Messages().empty())
        ++outcomes.created;
    else if (shader->mpShader == nullptr && d3d11rec::Messages().size() == 1)
        ++outcomes.refused;
    else
        std::abort();
    d3d11rec::ClearMessages();
    DeletePlatformShader(shader);
    if (d3d11rec::Census().size() != gBaseline || GetGPUMemoryStats().mTotal.load() != 0)
        std::abort();
    return 0;
}
