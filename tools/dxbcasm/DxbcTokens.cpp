#include "DxbcTokens.h"

#include "DxbcContainer.h"

#include <cstring>

namespace dxbcasm
{
namespace
{

constexpr uint32_t kFourComponents = 2;
constexpr uint32_t kSelectMask = 0u << 2;
constexpr uint32_t kSelectSwizzle = 1u << 2;

uint32_t OperandToken(uint32_t components, RegisterType type, uint32_t dimension)
{
    // Every index is an immediate 32-bit value (representation 0 in bits 22-30).
    return components | (uint32_t(type) << 12) | (dimension << 20);
}

Operand WithIndices(uint32_t token, std::initializer_list<uint32_t> indices)
{
    Operand operand{token};
    operand.insert(operand.end(), indices.begin(), indices.end());
    return operand;
}

} // namespace

Operand MaskedRegister(RegisterType type, uint32_t mask, std::initializer_list<uint32_t> indices)
{
    const uint32_t token = OperandToken(kFourComponents, type, uint32_t(indices.size())) | kSelectMask | (mask << 4);
    return WithIndices(token, indices);
}

Operand SwizzledRegister(RegisterType type, uint32_t swizzle, std::initializer_list<uint32_t> indices)
{
    const uint32_t token =
        OperandToken(kFourComponents, type, uint32_t(indices.size())) | kSelectSwizzle | (swizzle << 4);
    return WithIndices(token, indices);
}

Operand PlainRegister(RegisterType type, uint32_t index)
{
    return WithIndices(OperandToken(0, type, 1), {index});
}

Operand Immediate4(float x, float y, float z, float w)
{
    Operand operand{OperandToken(kFourComponents, kRegImmediate32, 0)};
    for (float v : {x, y, z, w})
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        operand.push_back(bits);
    }
    return operand;
}

TokenStream::TokenStream(Stage stage, uint32_t major, uint32_t minor) : m_major(major)
{
    m_tokens.push_back((uint32_t(stage) << 16) | (major << 4) | minor);
    m_tokens.push_back(0); // length, set by Bytes()
}

void TokenStream::Emit(uint32_t opcode, uint32_t controls, std::initializer_list<Operand> operands,
                       std::initializer_list<uint32_t> extra)
{
    Emit(opcode, controls, std::vector<Operand>(operands), std::vector<uint32_t>(extra));
}

void TokenStream::Emit(uint32_t opcode, uint32_t controls, const std::vector<Operand>& operands,
                       const std::vector<uint32_t>& extra)
{
    uint32_t length = 1 + uint32_t(extra.size());
    for (const Operand& operand : operands)
        length += uint32_t(operand.size());
    m_tokens.push_back(opcode | controls | (length << 24));
    for (const Operand& operand : operands)
        m_tokens.insert(m_tokens.end(), operand.begin(), operand.end());
    m_tokens.insert(m_tokens.end(), extra.begin(), extra.end());
}

uint32_t TokenStream::ChunkCode() const
{
    return m_major >= 5 ? kShaderModel5 : kShaderModel4;
}

std::vector<uint8_t> TokenStream::Bytes() const
{
    std::vector<uint32_t> tokens = m_tokens;
    tokens[1] = uint32_t(tokens.size());
    std::vector<uint8_t> bytes;
    for (uint32_t token : tokens)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(token >> (8 * i)));
    return bytes;
}

} // namespace dxbcasm
