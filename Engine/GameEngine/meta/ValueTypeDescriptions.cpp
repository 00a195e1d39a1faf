// Descriptions of Flags, ColorHDR, EnumBase and the text alignment types.

#include <cstddef>
#include <cstring>
#include <new>

#include "core/String.h"
#include "meta/ColorHDR.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/Flags.h"
#include "meta/IntrinsicOperations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaConsole.h"
#include "meta/MetaOperations.h"
#include "meta/TextAlignmentTypes.h"

namespace
{
String* TextOut(void* pUserData)
{
    return static_cast<String*>(pUserData);
}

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
    *TextOut(pUserData) = String::Format("%f,%f,%f", static_cast<double>(c.r), static_cast<double>(c.g),
                                         static_cast<double>(c.b));
    return eMetaOp_Succeed;
}

// Reads r, g and b; the intensity keeps its value.
int32_t ColorHDRFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    float values[3];
    ReadCommaSeparatedFloats(*TextOut(pUserData), values, 3);
    ColorHDR& c = *static_cast<ColorHDR*>(pObj);
    c.r = values[0];
    c.g = values[1];
    c.b = values[2];
    return eMetaOp_Succeed;
}

bool LooseEqual(float a, float b)
{
    return !(a < b || a > b);
}

int32_t ColorHDREquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const ColorHDR& a = *static_cast<const ColorHDR*>(pObj);
    const ColorHDR& b = *static_cast<const ColorHDR*>(record->mpOther);
    record->mbEqual = LooseEqual(a.r, b.r) && LooseEqual(a.g, b.g) && LooseEqual(a.b, b.b) &&
                      LooseEqual(a.intensity, b.intensity);
    return eMetaOp_Succeed;
}

// --- TextAlignmentType -----------------------------------------------------------------------------

int32_t TextAlignmentFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static const EnumValueName kChoices[] = {{"Centered", 2}, {"Left Justified", 1}, {"Right Justified", 4},
                                         {"Top", 8},      {"Middle", 16},        {"Bottom", 32},
                                         {"None", 0}};
    const String* text = TextOut(pUserData);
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
    MetaConsolePrint("%s\n", text->c_str());
    return eMetaOp_Succeed;
}

// --- Describers ------------------------------------------------------------------------------------

void DescribeFlags(MetaClassDescription* d)
{
    static MetaMemberDescription sMember;
    static MetaOperationDescription sOps[2];
    d->mFlags |= 0x2;
    d->Initialize("Flags");
    d->mClassSize = static_cast<int32_t>(sizeof(Flags));
    d->mpVTable = &Word::kTable;
    sMember = MetaMemberDescription();
    sMember.mpName = "mFlags";
    sMember.mOffset = offsetof(Flags, mFlags);
    sMember.mpMemberDesc = GetMetaClassDescription<int>();
    d->AddMember(&sMember);
    sOps[0] = {eMetaOpId_ConvertFrom, &FlagsConvertFrom, nullptr};
    sOps[1] = {eMetaOpId_NoName4, &AnswerOne, nullptr};
    d->AddOperation(&sOps[0]);
    d->AddOperation(&sOps[1]);
}

void DescribeColorHDR(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOps[3];
    static const struct
    {
        const char* name;
        size_t offset;
    } kMembers[] = {{"r", offsetof(ColorHDR, r)},
                    {"g", offsetof(ColorHDR, g)},
                    {"b", offsetof(ColorHDR, b)},
                    {"intensity", offsetof(ColorHDR, intensity)}};
    d->mFlags |= 0x2;
    d->Initialize("ColorHDR");
    d->mClassSize = static_cast<int32_t>(sizeof(ColorHDR));
    d->mpVTable = &MetaDetail::ObjectFunctionsOf<ColorHDR>::kTable;
    for (size_t i = 0; i < 4; ++i)
    {
        sMembers[i] = MetaMemberDescription();
        sMembers[i].mpName = kMembers[i].name;
        sMembers[i].mOffset = static_cast<int64_t>(kMembers[i].offset);
        sMembers[i].mpMemberDesc = GetMetaClassDescription<float>();
        d->AddMember(&sMembers[i]);
    }
    sOps[0] = {eMetaOpId_ToString, &ColorHDRToString, nullptr};
    sOps[1] = {eMetaOpId_FromString, &ColorHDRFromString, nullptr};
    sOps[2] = {eMetaOpId_Equivalence, &ColorHDREquivalence, nullptr};
    for (MetaOperationDescription& op : sOps)
        d->AddOperation(&op);
}

void DescribeEnumBase(MetaClassDescription* d)
{
    d->Initialize("EnumBase");
    d->mClassSize = static_cast<int32_t>(sizeof(EnumBase));
    d->mpVTable = &MetaDetail::ObjectFunctionsOf<EnumBase>::kTable;
}

void DescribeTextAlignmentType(MetaClassDescription* d)
{
    static MetaMemberDescription sMember;
    static MetaEnumDescription sNames[7];
    static MetaOperationDescription sOps[2];
    static const EnumValueName kNames[] = {{"None", 0}, {"Left Justified", 1}, {"Centered", 2}, {"Right Justified", 4},
                                       {"Top", 8},  {"Middle", 16},        {"Bottom", 32}};
    d->Initialize("TextAlignmentType");
    d->mClassSize = static_cast<int32_t>(sizeof(TextAlignmentType));
    d->mpVTable = &Word::kTable;
    sMember = MetaMemberDescription();
    sMember.mpName = "mAlignmentType";
    sMember.mFlags = MetaMemberDescription::eFlag_Enum;
    sMember.mOffset = offsetof(TextAlignmentType, mAlignmentType);
    sMember.mpMemberDesc = GetMetaClassDescription<int>();
    EnumWrapperSupport::AddValueNames(sMember, sNames, kNames, 7);
    d->AddMember(&sMember);
    sOps[0] = {eMetaOpId_NoName4, &AnswerOne, nullptr};
    sOps[1] = {eMetaOpId_FromString, &TextAlignmentFromString, nullptr};
    d->AddOperation(&sOps[0]);
    d->AddOperation(&sOps[1]);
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

MetaClassDescription* Build(MetaClassDescription* d, int32_t* pLockWord, void (*describe)(MetaClassDescription*))
{
    if (d->IsInitialised())
        return d;
    return MetaDetail::BuildDescription(d, pLockWord, describe);
}
} // namespace

#define META_VALUE_GETTER(Type, Describe)                                                          \
    template <>                                                                                    \
    MetaClassDescription* GetMetaClassDescription<Type>()                                          \
    {                                                                                              \
        static MetaClassDescription sDescription;                                                  \
        static int32_t sLockWord;                                                                  \
        return Build(&sDescription, &sLockWord, Describe);                                         \
    }

META_VALUE_GETTER(Flags, &DescribeFlags)
META_VALUE_GETTER(ColorHDR, &DescribeColorHDR)
META_VALUE_GETTER(EnumBase, &DescribeEnumBase)
META_VALUE_GETTER(TextAlignmentType, &DescribeTextAlignmentType)
META_VALUE_GETTER(EnumHTextAlignmentType, &DescribeHAlignment)
META_VALUE_GETTER(EnumVTextAlignmentType, &DescribeVAlignment)
