// libFuzzer target of the assembler's text form: any text gives either a container that the
// devices' reader accepts (checksum, a program chunk whose length fits it, readable signatures) and
// whose program's instruction lengths walk it exactly to its end, or no bytes and a fault that
// names a line of the text ("line N: ", N from 1 to the text's line count). With
// DXBCASM_TEXT_FUZZ_SEEDS=<folder> set, the text shaders beside the assembler are written there
// first.

#include "FuzzSupport.h"
#include "d3d11/DxbcReader.h"
#include "d3d11/DxbcSignatureReader.h"
#include "dxbcasm/DxbcText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{
void WriteDxbcasmTextSeeds(const char* folder)
{
    int index = 0;
    for (const auto& file : std::filesystem::directory_iterator(ENGINE_FUZZ_DXBCASM_SHADERS))
    {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WriteSeedBytes(folder, index++, ".asm", text);
    }
}

uint32_t WordAt(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void CheckContainer(const std::vector<uint8_t>& blob)
{
    dxbc::ContainerView container;
    if (dxbc::ReadContainer(blob.data(), blob.size(), &container) != dxbc::ContainerFault::None)
        std::abort();
    dxbc::ProgramView program;
    dxbc::ChunkView code;
    if (!dxbc::ReadProgram(container, &program) ||
        !(container.Find(dxbc::kShaderModel5, &code) || container.Find(dxbc::kShaderModel4, &code)))
        std::abort();
    // Each instruction's length takes the walk to the next; the last ends the program.
    uint32_t at = 2;
    while (at < program.lengthInWords)
    {
        const uint32_t length = (WordAt(code.data + 4 * at) >> 24) & 0x7F;
        if (length == 0)
            std::abort();
        at += length;
    }
    if (at != program.lengthInWords)
        std::abort();
    for (uint32_t fourCC : {dxbc::kInputSignature, dxbc::kOutputSignature})
    {
        dxbc::ChunkView chunk;
        dxbc::SignatureView signature;
        if (!container.Find(fourCC, &chunk) || dxbc::ReadSignature(chunk, &signature) != dxbc::SignatureFault::None)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("DXBCASM_TEXT_FUZZ_SEEDS"))
        WriteDxbcasmTextSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> blob;
    std::string error;
    if (dxbcasm::AssembleText(text, &blob, &error))
    {
        CheckContainer(blob);
        return 0;
    }
    if (!blob.empty() || error.rfind("line ", 0) != 0)
        std::abort();
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    const size_t line = std::strtoul(error.c_str() + 5, nullptr, 10);
    if (line < 1 || line > lines || error.find(": ") == std::string::npos)
        std::abort();
    return 0;
}
