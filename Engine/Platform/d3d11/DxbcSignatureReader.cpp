#include "d3d11/DxbcSignatureReader.h"

namespace dxbc
{
namespace
{
constexpr uint32_t kSignatureHeadBytes = 8; // element count, offset of the first element
constexpr uint32_t kSignatureElementBytes = 24;
constexpr uint32_t kIsg1ElementBytes = 32;

uint32_t SignatureWordAt(const uint8_t* data, uint32_t at)
{
    const uint8_t* p = data + at;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Where element i's fields start, after the stream word an ISG1 element begins with.
uint32_t FieldsAt(const SignatureView& view, uint32_t i)
{
    return view.first + view.elementSize * i + (view.elementSize == kIsg1ElementBytes ? 4 : 0);
}
} // namespace

const char* DescribeSignatureFault(SignatureFault fault)
{
    switch (fault)
    {
    case SignatureFault::None: return "no fault";
    case SignatureFault::Short: return "signature shorter than its header";
    case SignatureFault::ElementsBeyond: return "signature elements beyond the chunk";
    case SignatureFault::NameBeyond: return "signature name outside the chunk";
    }
    return "unknown fault";
}

SignatureElementView SignatureView::Element(uint32_t i) const
{
    const uint32_t at = FieldsAt(*this, i);
    SignatureElementView element;
    element.semantic = reinterpret_cast<const char*>(data + SignatureWordAt(data, at));
    element.semanticIndex = SignatureWordAt(data, at + 4);
    element.systemValue = SignatureWordAt(data, at + 8);
    element.componentType = SignatureWordAt(data, at + 12);
    element.reg = SignatureWordAt(data, at + 16);
    element.mask = data[at + 20];
    element.readWriteMask = data[at + 21];
    if (elementSize == kIsg1ElementBytes)
    {
        element.stream = SignatureWordAt(data, at - 4);
        element.minPrecision = SignatureWordAt(data, at + 24);
    }
    return element;
}

SignatureFault ReadSignature(const ChunkView& chunk, SignatureView* view)
{
    *view = SignatureView();
    if (!chunk.data || chunk.size < kSignatureHeadBytes)
        return SignatureFault::Short;
    view->data = chunk.data;
    view->size = chunk.size;
    view->count = SignatureWordAt(chunk.data, 0);
    view->first = SignatureWordAt(chunk.data, 4);
    view->elementSize = chunk.fourCC == kInputSignature1 ? kIsg1ElementBytes : kSignatureElementBytes;
    if (view->first > chunk.size || view->count > (chunk.size - view->first) / view->elementSize)
        return SignatureFault::ElementsBeyond;
    for (uint32_t i = 0; i < view->count; ++i)
    {
        const uint32_t nameAt = SignatureWordAt(chunk.data, FieldsAt(*view, i));
        uint32_t end = nameAt;
        while (end < chunk.size && chunk.data[end] != 0)
            ++end;
        if (end >= chunk.size)
        {
            view->faultElement = i;
            return SignatureFault::NameBeyond;
        }
    }
    return SignatureFault::None;
}
} // namespace dxbc
