#pragma once

// The shader program chunk (SHDR for shader model 4, SHEX for 5): a version token (minor, major,
// program type), the length in 32-bit words, then instructions. Each instruction is an opcode token
// (opcode in bits 0-10, controls in 11-23, length in words in 24-30) followed by its operands; an
// operand token gives its component count, mask or swizzle, register type and index dimension,
// followed by its indices or immediate values. Enough of it for tiny shaders that tests create.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dxbcasm
{

// Program types of the version token.
enum class Stage : uint32_t
{
    Pixel = 0,
    Vertex = 1,
    Geometry = 2,
    Compute = 5,
};

// Opcodes used by the test shaders.
enum Opcode : uint32_t
{
    kOpMov = 0x36,
    kOpRet = 0x3e,
    kOpSample = 0x45,
    kOpDclResource = 0x58,
    kOpDclConstantBuffer = 0x59,
    kOpDclSampler = 0x5a,
    kOpDclInput = 0x5f,
    kOpDclInputPs = 0x62,
    kOpDclOutput = 0x65,
    kOpDclOutputSiv = 0x67,
    kOpDclThreadGroup = 0x9b,
};

// Opcode controls (bits 11-23 of the opcode token, given here already shifted).
constexpr uint32_t kResourceTexture2D = 3u << 11;
constexpr uint32_t kInterpolationLinear = 2u << 11;

// Register types of an operand.
enum RegisterType : uint32_t
{
    kRegTemp = 0,
    kRegInput = 1,
    kRegOutput = 2,
    kRegImmediate32 = 4,
    kRegSampler = 6,
    kRegResource = 7,
    kRegConstantBuffer = 8,
};

constexpr uint32_t kMaskXY = 0x3;
constexpr uint32_t kMaskXYZW = 0xF;
constexpr uint32_t kSwizzleXYZW = 0xE4; // x, y, z, w: two bits a component
constexpr uint32_t kSwizzleXYXX = 0x04;
constexpr uint32_t kReturnTypeFloat4 = 0x5555; // four components of return type float (5)
constexpr uint32_t kSystemValueTokenPosition = 1;

using Operand = std::vector<uint32_t>;

// Four components selected by mask (destinations) or swizzle (sources), with one index per register
// index dimension: none for immediates, one (register number) or two (constant buffer, element).
Operand MaskedRegister(RegisterType type, uint32_t mask, std::initializer_list<uint32_t> indices);
Operand SwizzledRegister(RegisterType type, uint32_t swizzle, std::initializer_list<uint32_t> indices);
// A register with no components (samplers in declarations and instructions).
Operand PlainRegister(RegisterType type, uint32_t index);
// Four 32-bit immediate floats.
Operand Immediate4(float x, float y, float z, float w);

class TokenStream
{
public:
    TokenStream(Stage stage, uint32_t major, uint32_t minor);

    // Appends an instruction; its length is counted from the operands and extra words (declaration
    // values that follow the operands, such as a system value or a resource's return type).
    void Emit(uint32_t opcode, uint32_t controls, std::initializer_list<Operand> operands,
              std::initializer_list<uint32_t> extra = {});
    void Emit(uint32_t opcode, uint32_t controls, const std::vector<Operand>& operands,
              const std::vector<uint32_t>& extra);

    // The chunk code (SHDR below shader model 5, SHEX from it) and data, length token filled in.
    uint32_t ChunkCode() const;
    std::vector<uint8_t> Bytes() const;

private:
    uint32_t m_major;
    std::vector<uint32_t> m_tokens;
};

} // namespace dxbcasm
