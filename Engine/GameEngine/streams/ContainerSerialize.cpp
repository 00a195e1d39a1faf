#include "streams/ContainerSerialize.h"

#include "streams/SerializedVersionInfo.h"

bool ContainerSerializeDetail::SerializePlainElements(MetaStream* pStream, MetaClassDescription* pElement, void* pData,
                                                      int32_t count, uint32_t elementSize)
{
    if (!pStream || !pElement || count <= 0 || pStream->GetStreamType() != 0)
        return false;
    if (GetPlainWireSize(pElement) != elementSize)
        return false;
    // Element types serialised member-wise take part in the class table like any object of the
    // default serialiser; intrinsic number types do not.
    const bool memberWise = pElement->GetOperation(eMetaOpId_Serialize) == nullptr;
    if (memberWise)
    {
        if (pStream->IsWrite())
        {
            pStream->SerializeVersionInfo(GetSerializedVersionInfo(pElement));
        }
        else if (!(pStream->GetStreamFlags() & eMetaStreamFlag_VersionsMatch))
        {
            const MetaVersionInfo* record = pStream->FindVersionInfo(pElement);
            if (!record || record->mVersionCrc != GetSerializedVersionInfo(pElement)->mVersionCrc)
                return false;
        }
    }
    uint8_t* bytes = static_cast<uint8_t*>(pData);
    uint64_t left = static_cast<uint64_t>(count) * elementSize;
    constexpr uint64_t kChunk = 0x40000000;
    while (left > 0)
    {
        const uint32_t n = static_cast<uint32_t>(left < kChunk ? left : kChunk);
        if (pStream->IsWrite())
            pStream->WriteData(bytes, n);
        else if (pStream->ReadData(bytes, n) != n)
            return true; // short data: the rest keeps its default values, as element reads would
        bytes += n;
        left -= n;
    }
    return true;
}

uint32_t ContainerSerializeDetail::StoredElementMinimum(MetaStream* pStream, MetaClassDescription* pElement,
                                                        uint32_t wireMinimum)
{
    // The JSON stream counts values, not bytes; intrinsic and hand-written forms never change.
    if (wireMinimum <= 1 || !pStream || !pElement || pStream->GetStreamType() != 0 || !pStream->IsRead() ||
        pElement->GetOperation(eMetaOpId_Serialize) != nullptr ||
        (pStream->GetStreamFlags() & eMetaStreamFlag_VersionsMatch))
        return wireMinimum;
    const MetaVersionInfo* record = pStream->FindVersionInfo(pElement);
    return record && record->mVersionCrc == GetSerializedVersionInfo(pElement)->mVersionCrc ? wireMinimum : 1;
}
