// Descriptions of Flags, ColorHDR, EnumBase and the text alignment types.

#include <cstddef>
#include <cstring>
#include <new>

#include "core/diag/Diagnostics.h"
#include "core/math/ColorHDR.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "meta/DescriptionOperationHelpers.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/IntrinsicOperations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/TextAlignmentTypes.h"

namespace
{
int32_t AnswerOne(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// The 4-byte scalar object functions (New and Construct give 0).
struct Word
{
    static void* New()
    {
        void* p = ::operator new(4, std::nothrow);
        if (p)
            std::memset(p, 0, 4);
        return p;
    }
    static void Delete(void* p) { ::operator delete(p); }
    static void Construct(void* p) { std::memset(p, 0, 4); }
    static void CopyConstruct(void* pDest, const void* pSrc) { std::memcpy(pDest, pSrc, 4); }
    static void Destroy(void*) {}
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

// --- Flags -----------------------------------------------------------------------------------------

int32_t FlagsConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (!pObj || !from || !from->mpFrom || from->mpFromDescription != GetMetaClassDescription<int>())
        return eMetaOp_Fail;
    std::memcpy(pObj, from->mpFrom, 4);
    return eMetaOp_Succeed;
}

// --- ColorHDR --------------------------------------------------------------------------------------

int32_t ColorHDRToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const ColorHDR& c = *static_cast<const ColorHDR*>(pObj);
    *OperationTextOut(pUserData) =
        String::Format("%f,%f,%f", static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b));
    return eMetaOp_Succeed;
}

// Reads r, g and b; the intensity keeps its value.
int32_t ColorHDRFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    float values[3];
    ReadCommaSeparatedFloats(*OperationTextOut(pUserData), values, 3);
    ColorHDR& c = *static_cast<ColorHDR*>(pObj);
    c.r = values[0];
    c.g = values[1];
    c.b = values[2];
    return eMetaOp_Succeed;
}

int32_t ColorHDREquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const ColorHDR& a = *static_cast<const ColorHDR*>(pObj);
    const ColorHDR& b = *static_cast<const ColorHDR*>(record->mpOther);
    record->mbEqual = LooseFloatEqual(a.r, b.r) && LooseFloatEqual(a.g, b.g) && LooseFloatEqual(a.b, b.b) &&
                      LooseFloatEqual(a.intensity, b.intensity);
    return eMetaOp_Succeed;
}

// --- TextAlignmentType -----------------------------------------------------------------------------

int32_t TextAlignmentFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static const EnumValueName kChoices[] = {{"Centered", 2}, {"Left Justified", 1}, {"Right Justified", 4},
                                             {"Top", 8},      {"Middle", 16},        {"Bottom", 32},
                                             {"None", 0}};
    const String* text = OperationTextOut(pUserData);
    if (!pObj || !text)
        return eMetaOp_Succeed;
    for (const EnumValueName& choice : kChoices)
    {
        if (std::strcmp(choice.mpName, text->c_str()) == 0)
        {
            static_cast<TextAlignmentType*>(pObj)->mAlignmentType = choice.mValue;
            return eMetaOp_Succeed;
        }
    }
    EngineLog(LogLevel::Ordinary, "Meta", "%s\n", text->c_str());
    return eMetaOp_Succeed;
}

// --- Describers ------------------------------------------------------------------------------------

void DescribeFlags(MetaClassDescription* d)
{
    static MetaMemberDescription sMember[1];
    static MetaOperationDescription sOps[2];
    BeginDescription(d, "Flags", MetaClassDescription::eFlag_NoSizeBlock, static_cast<int32_t>(sizeof(Flags)),
                     &Word::kTable);
    AddMemberRows(d, sMember, {{"mFlags", offsetof(Flags, mFlags), &GetMetaClassDescription<int>}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ConvertFrom, &FlagsConvertFrom, nullptr}, {eMetaOpId_NoName4, &AnswerOne, nullptr}});
}

void DescribeColorHDR(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOps[3];
    constexpr auto kFloat = &GetMetaClassDescription<float>;
    BeginDescription<ColorHDR>(d, "ColorHDR", MetaClassDescription::eFlag_NoSizeBlock);
    AddMemberRows(d, sMembers,
                  {{"r", offsetof(ColorHDR, r), kFloat},
                   {"g", offsetof(ColorHDR, g), kFloat},
                   {"b", offsetof(ColorHDR, b), kFloat},
                   {"intensity", offsetof(ColorHDR, intensity), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &ColorHDRToString, nullptr},
                      {eMetaOpId_FromString, &ColorHDRFromString, nullptr},
                      {eMetaOpId_Equivalence, &ColorHDREquivalence, nullptr}});
}

void DescribeEnumBase(MetaClassDescription* d)
{
    BeginDescription<EnumBase>(d, "EnumBase");
}

void DescribeTextAlignmentType(MetaClassDescription* d)
{
    static MetaMemberDescription sMember;
    static MetaEnumDescription sNames[7];
    static MetaOperationDescription sOps[2];
    static const EnumValueName kNames[] = {{"None", 0}, {"Left Justified", 1}, {"Centered", 2}, {"Right Justified", 4},
                                           {"Top", 8},  {"Middle", 16},        {"Bottom", 32}};
    BeginDescription(d, "TextAlignmentType", 0, static_cast<int32_t>(sizeof(TextAlignmentType)), &Word::kTable);
    sMember = MetaMemberDescription();
    sMember.mpName = "mAlignmentType";
    sMember.mFlags = MetaMemberDescription::eFlag_Enum;
    sMember.mOffset = offsetof(TextAlignmentType, mAlignmentType);
    sMember.mpMemberDesc = GetMetaClassDescription<int>();
    EnumWrapperSupport::AddValueNames(sMember, sNames, kNames, 7);
    d->AddMember(&sMember);
    AddOperationRows(
        d, sOps, {{eMetaOpId_NoName4, &AnswerOne, nullptr}, {eMetaOpId_FromString, &TextAlignmentFromString, nullptr}});
}

void DescribeHAlignment(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"None", 0}, {"Left Justified", 1}, {"Centered", 2}, {"Right Justified", 3}};
    DescribeEnumWrapper<EnumHTextAlignmentType>(d, "EnumHTextAlignmentType", kNames);
}

void DescribeVAlignment(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"None", 0}, {"Top", 1}, {"Middle", 2}, {"Bottom", 3}};
    DescribeEnumWrapper<EnumVTextAlignmentType>(d, "EnumVTextAlignmentType", kNames);
}
} // namespace

META_DESCRIPTION_GETTER(Flags, &DescribeFlags)
META_DESCRIPTION_GETTER(ColorHDR, &DescribeColorHDR)
META_DESCRIPTION_GETTER(EnumBase, &DescribeEnumBase)
META_DESCRIPTION_GETTER(TextAlignmentType, &DescribeTextAlignmentType)
META_DESCRIPTION_GETTER(EnumHTextAlignmentType, &DescribeHAlignment)
META_DESCRIPTION_GETTER(EnumVTextAlignmentType, &DescribeVAlignment)
