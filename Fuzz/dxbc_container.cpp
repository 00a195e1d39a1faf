// libFuzzer target of the devices' DXBC reader, as the recording device uses it. The first byte
// picks how the rest is read: 0 as it is; otherwise the header's total size and checksum are made
// to agree with the bytes first (when there is a header), so that the chunk table, the program
// chunk and the signatures behind the checksum are reached. A container that reads has every chunk
// inside it, its program chunk's length inside that chunk, and every signature element's name
// terminated inside its chunk. The bytes are then handed to the recording device as a shader of
// the stage the byte picks (refused exactly when the reader refuses the container, or it has no
// program of that stage or an unreadable input signature) and as the bytecode of an input layout
// naming every input of the signature: nothing may stay alive after an input, and every refusal
// leaves one validation message. Then the Vulkan device's translator (a fresh one each input) is
// handed the bytes as that stage: it may translate only a container that passes the container,
// checksum, program stage and signature checks, and what it translates is a SPIR-V module; a
// refusal keeps nothing. At exit, how many creations were made and refused. With
// DXBC_CONTAINER_FUZZ_SEEDS=<folder> set, the test shaders and the assembler's text shaders
// (assembled) are written there first, in both modes, and the translator's regression inputs
// (findings kept as this target reads them) beside them.

#include "FuzzRecordingDevice.h"
#include "d3d11/DxbcSignatureReader.h"
#include "d3d11/recording/ShaderBytecodeRules.h"
#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcText.h"
#include "dxbcasm/TestShaders.h"
#include "vulkan/ShaderTranslator.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
void WriteDxbcContainerSeeds(const char* folder)
{
    int index = 0;
    for (const dxbcasm::TestShaderInfo& info : dxbcasm::kTestShaders)
    {
        for (uint8_t mode : {0, 1})
        {
            std::vector<uint8_t> seed{mode};
            const std::vector<uint8_t> blob = dxbcasm::MakeTestShader(info.shader);
            seed.insert(seed.end(), blob.begin(), blob.end());
            WriteSeedBytes(folder, index++, ".dxbc", seed);
        }
    }
    for (const auto& file : std::filesystem::directory_iterator(ENGINE_FUZZ_DXBCASM_SHADERS))
    {
        std::ifstream in(file.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> blob;
        std::string error;
        if (!dxbcasm::AssembleText(text, &blob, &error))
            continue;
        for (uint8_t mode : {0, 1})
        {
            std::vector<uint8_t> seed{mode};
            seed.insert(seed.end(), blob.begin(), blob.end());
            WriteSeedBytes(folder, index++, ".dxbc", seed);
        }
    }
    for (const auto& file : std::filesystem::directory_iterator(ENGINE_FUZZ_TRANSLATOR_REGRESSIONS))
    {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!seed.empty())
            WriteSeedBytes(folder, index++, ".dxbc", seed);
    }
}

// Only a container that passes every check before translation may be translated, into a module.
void TranslateFor(dxbc::ProgramType stage, const std::vector<uint8_t>& bytes)
{
    vkshader::ShaderTranslator translator;
    const vkshader::TranslatedShader* shader = nullptr;
    const HRESULT result = translator.Translate(stage, bytes.data(), bytes.size(), &shader);
    if (result != S_OK)
    {
        if (shader || translator.CachedCount() != 0)
            std::abort();
        return;
    }
    if (!shader || d3d11rec::CheckShaderBytecode(stage, bytes.data(), bytes.size()) != nullptr ||
        shader->spirv.empty() || shader->spirv[0] != 0x07230203u || shader->stage != stage)
        std::abort();
}

void SetContainerWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

// Every chunk and signature element of a container that read without fault must lie inside it.
void CheckReadContainer(const dxbc::ContainerView& container)
{
    for (uint32_t i = 0; i < container.chunkCount; ++i)
    {
        const dxbc::ChunkView chunk = container.Chunk(i);
        if (chunk.data < container.bytes || chunk.data + chunk.size > container.bytes + container.size)
            std::abort();
        if (chunk.fourCC != dxbc::kInputSignature && chunk.fourCC != dxbc::kInputSignature1 &&
            chunk.fourCC != dxbc::kOutputSignature)
            continue;
        dxbc::SignatureView signature;
        if (dxbc::ReadSignature(chunk, &signature) != dxbc::SignatureFault::None)
            continue;
        for (uint32_t e = 0; e < signature.count; ++e)
        {
            const char* name = signature.Element(e).semantic;
            const uint8_t* start = reinterpret_cast<const uint8_t*>(name);
            if (start < chunk.data || start + std::strlen(name) >= chunk.data + chunk.size)
                std::abort();
        }
    }
    dxbc::ProgramView program;
    dxbc::ChunkView code;
    if (dxbc::ReadProgram(container, &program) &&
        (!(container.Find(dxbc::kShaderModel5, &code) || container.Find(dxbc::kShaderModel4, &code)) ||
         program.lengthInWords * 4ull > code.size))
        std::abort();
}

// An input layout naming every input of the container's signature (at most 32 elements).
void CreateLayoutFor(const dxbc::ContainerView& container, const std::vector<uint8_t>& bytes)
{
    dxbc::ChunkView chunk;
    dxbc::SignatureView signature;
    std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
    if ((container.Find(dxbc::kInputSignature, &chunk) || container.Find(dxbc::kInputSignature1, &chunk)) &&
        dxbc::ReadSignature(chunk, &signature) == dxbc::SignatureFault::None)
    {
        for (uint32_t e = 0; e < signature.count && elements.size() < 32; ++e)
        {
            const dxbc::SignatureElementView input = signature.Element(e);
            elements.push_back({input.semantic, input.semanticIndex, DXGI_FORMAT_R32G32B32A32_FLOAT, 0,
                                D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0});
        }
    }
    ID3D11InputLayout* layout = nullptr;
    const HRESULT result = GetFuzzRecordingDevice()->CreateInputLayout(elements.data(), UINT(elements.size()),
                                                                       bytes.data(), bytes.size(), &layout);
    NoteFuzzCreation(result, layout);
}
} // namespace

// The translator library loses a small block while translating some programs it accepts (no
// pointer to it comes back: its messages and SPIR-V are freed); leaks of the engine's own stay
// reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvkd3d-shader.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("DXBC_CONTAINER_FUZZ_SEEDS"))
        WriteDxbcContainerSeeds(folder);
    FuzzDeviceBaseline();
    std::atexit(&PrintFuzzShaderOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (mode != 0 && bytes.size() >= dxbc::kHeaderSize)
    {
        SetContainerWord(bytes, 24, uint32_t(bytes.size()));
        uint32_t checksum[4];
        dxbc::ComputeContainerChecksum(bytes.data(), uint32_t(bytes.size()), checksum);
        std::memcpy(bytes.data() + 4, checksum, sizeof(checksum));
    }
    dxbc::ContainerView container;
    const bool read = dxbc::ReadContainer(bytes.data(), bytes.size(), &container) == dxbc::ContainerFault::None;
    if (read)
        CheckReadContainer(container);

    constexpr dxbc::ProgramType kFuzzStages[] = {dxbc::ProgramType::Vertex, dxbc::ProgramType::Pixel,
                                                 dxbc::ProgramType::Geometry, dxbc::ProgramType::Compute};
    const dxbc::ProgramType stage = kFuzzStages[mode % 4];
    const uint64_t madeBefore = GetFuzzShaderOutcomes().created;
    CreateFuzzShader(stage, bytes.data(), bytes.size());
    dxbc::ProgramView program;
    if (GetFuzzShaderOutcomes().created != madeBefore &&
        (!read || !dxbc::ReadProgram(container, &program) || program.type != stage))
        std::abort();
    CreateLayoutFor(container, bytes); // a refused container offers no signature: the layout is refused
    CheckFuzzDeviceEmpty();
    TranslateFor(stage, bytes);
    return 0;
}
