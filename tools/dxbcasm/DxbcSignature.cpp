#include "DxbcSignature.h"

namespace dxbcasm
{
namespace
{

constexpr uint32_t kElementSize = 24;
constexpr uint32_t kSignatureHeaderSize = 8; // element count, offset of the first element

void PutSignatureWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(v >> (8 * i));
}

uint32_t GetSignatureWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

bool SignatureFault(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::vector<uint8_t> WriteSignature(const std::vector<SignatureElement>& elements)
{
    std::vector<uint8_t> bytes(kSignatureHeaderSize + kElementSize * elements.size(), 0);
    PutSignatureWord(bytes, 0, uint32_t(elements.size()));
    PutSignatureWord(bytes, 4, kSignatureHeaderSize);
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const SignatureElement& e = elements[i];
        const size_t at = kSignatureHeaderSize + kElementSize * i;
        // Offsets are from the start of the chunk's data; names follow the elements.
        PutSignatureWord(bytes, at, uint32_t(bytes.size()));
        bytes.insert(bytes.end(), e.semantic.begin(), e.semantic.end());
        bytes.push_back(0);
        PutSignatureWord(bytes, at + 4, e.semanticIndex);
        PutSignatureWord(bytes, at + 8, e.systemValue);
        PutSignatureWord(bytes, at + 12, e.componentType);
        PutSignatureWord(bytes, at + 16, e.reg);
        bytes[at + 20] = e.mask;
        bytes[at + 21] = e.readWriteMask;
    }
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    return bytes;
}

bool ReadSignature(const std::vector<uint8_t>& chunk, std::vector<SignatureElement>* out, std::string* error)
{
    out->clear();
    if (chunk.size() < kSignatureHeaderSize)
        return SignatureFault(error, "signature shorter than its header");
    const uint32_t count = GetSignatureWord(chunk, 0);
    const uint32_t first = GetSignatureWord(chunk, 4);
    if (first > chunk.size() || count > (chunk.size() - first) / kElementSize)
        return SignatureFault(error, "signature elements beyond the chunk");
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t at = first + size_t(kElementSize) * i;
        const uint32_t nameAt = GetSignatureWord(chunk, at);
        size_t end = nameAt;
        while (end < chunk.size() && chunk[end] != 0)
            ++end;
        if (end >= chunk.size())
            return SignatureFault(error, "element " + std::to_string(i) + " name outside the chunk");
        SignatureElement e;
        e.semantic.assign(chunk.begin() + nameAt, chunk.begin() + end);
        e.semanticIndex = GetSignatureWord(chunk, at + 4);
        e.systemValue = GetSignatureWord(chunk, at + 8);
        e.componentType = GetSignatureWord(chunk, at + 12);
        e.reg = GetSignatureWord(chunk, at + 16);
        e.mask = chunk[at + 20];
        e.readWriteMask = chunk[at + 21];
        out->push_back(std::move(e));
    }
    return true;
}

} // namespace dxbcasm
