#include "DxbcSignature.h"

#include "DxbcContainer.h"
#include "d3d11/DxbcSignatureReader.h"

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
    dxbc::SignatureView view;
    const dxbc::SignatureFault fault =
        dxbc::ReadSignature(dxbc::ChunkView{kInputSignature, chunk.data(), uint32_t(chunk.size())}, &view);
    if (fault == dxbc::SignatureFault::NameBeyond)
        return SignatureFault(error, "element " + std::to_string(view.faultElement) + " name outside the chunk");
    if (fault != dxbc::SignatureFault::None)
        return SignatureFault(error, dxbc::DescribeSignatureFault(fault));
    for (uint32_t i = 0; i < view.count; ++i)
    {
        const dxbc::SignatureElementView read = view.Element(i);
        SignatureElement e;
        e.semantic = read.semantic;
        e.semanticIndex = read.semanticIndex;
        e.systemValue = read.systemValue;
        e.componentType = read.componentType;
        e.reg = read.reg;
        e.mask = read.mask;
        e.readWriteMask = read.readWriteMask;
        out->push_back(std::move(e));
    }
    return true;
}

} // namespace dxbcasm
