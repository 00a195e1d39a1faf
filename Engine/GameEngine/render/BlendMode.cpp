// BlendMode's text conversions and description: the enum wrapper form (names from the blend-mode
// table) with the int32 stored form, refusing on read a value that is no mode.

#include "render/BlendMode.h"

#include <cstring>

#include "core/diag/Diagnostics.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "render/states/BlendModes.h"
#include "streams/MetaStream.h"

namespace
{
constexpr size_t kModeCount = static_cast<size_t>(BlendMode::kLast - BlendMode::kFirst + 1);

// The stored form is the bare value; a read value outside the table is damage, not a mode.
int32_t SerializeBlendMode(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* mode = static_cast<BlendMode*>(pObj);
    if (stream == nullptr || mode == nullptr)
        return eMetaOp_Fail;
    int32_t value = mode->mVal;
    stream->SerializeSignedLong(&value);
    if (stream->IsRead())
    {
        if (!BlendMode::IsValid(value))
            return RefuseDataWith(eMetaOp_Fail, "BlendMode", "%s: blend mode %d is outside -1..14",
                                  stream->GetName().AsString(), value);
        mode->mVal = value;
    }
    return eMetaOp_Succeed;
}

void DescribeBlendMode(MetaClassDescription* d)
{
    // The modes from -1 to 14, each under its text.
    static EnumValueName sNames[kModeCount];
    for (int32_t value = BlendMode::kFirst; value <= BlendMode::kLast; ++value)
        sNames[value - BlendMode::kFirst] = {GetBlendModeName(value), value};
    DescribeEnumWrapper<BlendMode>(d, "BlendMode", sNames);
    static MetaOperationDescription sSerialize;
    sSerialize = {eMetaOpId_Serialize, &SerializeBlendMode, nullptr};
    d->AddOperation(&sSerialize);
}
} // namespace

META_DESCRIPTION_GETTER(BlendMode, &DescribeBlendMode)

bool BlendModeFromText(const char* pText, BlendMode& mode)
{
    if (pText == nullptr)
        return false;
    for (int32_t value = BlendMode::kFirst; value <= BlendMode::kLast; ++value)
    {
        const char* name = GetBlendModeName(value);
        if (name != nullptr && std::strcmp(name, pText) == 0)
        {
            mode.mVal = value;
            return true;
        }
    }
    return false;
}

const char* BlendModeToText(const BlendMode& mode)
{
    return BlendMode::IsValid(mode.mVal) ? GetBlendModeName(mode.mVal) : nullptr;
}
