#include "d3d11/recording/ShaderBytecodeRules.h"

#include "d3d11/DxbcSignatureReader.h"

#include <strings.h>

namespace d3d11rec
{
namespace
{
// The container of a blob, or why it is refused.
const char* ReadBlob(const void* bytecode, SIZE_T length, dxbc::ContainerView* container)
{
    if (!bytecode || length == 0)
        return "no shader bytecode";
    const dxbc::ContainerFault fault = dxbc::ReadContainer(static_cast<const uint8_t*>(bytecode), length, container);
    return fault == dxbc::ContainerFault::None ? nullptr : dxbc::DescribeContainerFault(fault);
}

// The input signature (ISGN, or ISG1 of newer compilers); false when the blob has none.
bool FindInputSignature(const dxbc::ContainerView& container, dxbc::ChunkView* chunk)
{
    return container.Find(dxbc::kInputSignature, chunk) || container.Find(dxbc::kInputSignature1, chunk);
}

bool LayoutHas(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const dxbc::SignatureElementView& wanted)
{
    for (UINT i = 0; i < count; ++i)
    {
        if (elements[i].SemanticIndex == wanted.semanticIndex &&
            ::strcasecmp(elements[i].SemanticName, wanted.semantic) == 0)
            return true;
    }
    return false;
}
} // namespace

const char* CheckShaderBytecode(dxbc::ProgramType stage, const void* bytecode, SIZE_T length)
{
    dxbc::ContainerView container;
    if (const char* refusal = ReadBlob(bytecode, length, &container))
        return refusal;
    dxbc::ProgramView program;
    if (!dxbc::ReadProgram(container, &program))
        return "the container holds no readable shader program";
    if (program.type != stage)
        return "the shader program is of another stage";
    dxbc::ChunkView chunk;
    dxbc::SignatureView signature;
    if (FindInputSignature(container, &chunk) && dxbc::ReadSignature(chunk, &signature) != dxbc::SignatureFault::None)
        return "the shader's input signature cannot be read";
    return nullptr;
}

const char* CheckLayoutCoversSignature(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                       SIZE_T length)
{
    dxbc::ContainerView container;
    if (const char* refusal = ReadBlob(bytecode, length, &container))
        return refusal;
    dxbc::ChunkView chunk;
    if (!FindInputSignature(container, &chunk))
        return "the bytecode has no input signature";
    dxbc::SignatureView signature;
    if (dxbc::ReadSignature(chunk, &signature) != dxbc::SignatureFault::None)
        return "the bytecode's input signature cannot be read";
    for (uint32_t i = 0; i < signature.count; ++i)
    {
        const dxbc::SignatureElementView wanted = signature.Element(i);
        if (wanted.systemValue == 0 && !LayoutHas(elements, count, wanted))
            return "the layout lacks an element of the shader's input signature";
    }
    return nullptr;
}
} // namespace d3d11rec
