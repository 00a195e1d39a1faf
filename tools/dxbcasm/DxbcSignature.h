#pragma once

// The input and output signatures of a shader (ISGN and OSGN chunks): one 24-byte element a
// register, naming its semantic, index, system value, component type, register and masks, then the
// semantic names. Creating an input layout matches its elements against the vertex shader's input
// signature by semantic name and index.

#include <cstdint>
#include <string>
#include <vector>

namespace dxbcasm
{

// System values (D3D_NAME); a render target output is named by its semantic alone (0).
enum SystemValue : uint32_t
{
    kSystemValueNone = 0,
    kSystemValuePosition = 1,
};

// Component types (D3D_REGISTER_COMPONENT_TYPE).
enum ComponentType : uint32_t
{
    kComponentUnknown = 0,
    kComponentUint32 = 1,
    kComponentSint32 = 2,
    kComponentFloat32 = 3,
};

struct SignatureElement
{
    std::string semantic;
    uint32_t semanticIndex = 0;
    uint32_t systemValue = kSystemValueNone;
    uint32_t componentType = kComponentFloat32;
    uint32_t reg = 0;
    uint8_t mask = 0xF; // components the register holds
    // Inputs: the components the shader reads. Outputs: the components it never writes.
    uint8_t readWriteMask = 0;
};

std::vector<uint8_t> WriteSignature(const std::vector<SignatureElement>& elements);

// Read through the devices' own reader (d3d11/DxbcSignatureReader.h). False with the reason on an
// element or name outside the chunk, or a name without its terminator.
bool ReadSignature(const std::vector<uint8_t>& chunk, std::vector<SignatureElement>* out, std::string* error = nullptr);

} // namespace dxbcasm
