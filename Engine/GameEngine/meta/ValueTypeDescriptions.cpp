// Descriptions of Flags, ColorHDR, EnumBase and the text alignment types.

#include <cstddef>
#include <cstring>
#include <new>

#include "core/String.h"
#include "meta/ColorHDR.h"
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

// Enum wrappers: New allocates without setting the value; Construct and Destroy do nothing.
struct WrapperFunctions
{
    static void* New() { return ::operator new(4, std::nothrow); }
    static void Delete(void* p) { ::operator delete(p); }
    static void Construct(void*) {}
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

// --- Enum wrappers ---------------------------------------------------------------------------------

// From text: the value of the name of the first member that equals the text exactly.
int32_t EnumWrapperFromString(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription*, void* pUserData)
{
    const String* text = TextOut(pUserData);
    if (!pObj || !text || !pDescription->mpFirstMember)
        return eMetaOp_Fail;
    for (MetaEnumDescription* value = pDescription->mpFirstMember->mpEnumDescriptions; value; value = value->mpNext)
    {
        if (value->mpEnumName && std::strlen(value->mpEnumName) == text->length() &&
            std::memcmp(value->mpEnumName, text->c_str(), text->length()) == 0)
        {
            *static_cast<int32_t*>(pObj) = value->mEnumIntValue;
            return eMetaOp_Succeed;
        }
    }
    MetaConsolePrint("%s\n", text->c_str());
    return eMetaOp_Fail;
}

int32_t EnumWrapperToString(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData || !pDescription->mpFirstMember)
        return eMetaOp_Fail;
    const int32_t current = *static_cast<const int32_t*>(pObj);
    for (MetaEnumDescription* value = pDescription->mpFirstMember->mpEnumDescriptions; value; value = value->mpNext)
    {
        if (value->mEnumIntValue == current)
        {
            *TextOut(pUserData) = value->mpEnumName;
            return eMetaOp_Succeed;
        }
    }
    return eMetaOp_Fail;
}

int32_t EnumWrapperEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    record->mbEqual = *static_cast<const int32_t*>(pObj) == *static_cast<const int32_t*>(record->mpOther);
    return eMetaOp_Succeed;
}

// An int32 source is copied; every other source goes to the conversion default.
int32_t EnumWrapperConvertFrom(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pMember,
                               void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (pObj && from && from->mpFrom && from->mpFromDescription == GetMetaClassDescription<int>())
    {
        std::memcpy(pObj, from->mpFrom, 4);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pDescription, pMember, pUserData);
}

struct ValueName
{
    const char* mpName;
    int32_t mValue;
};

// Pushes the names at the head of the member's list, so the list runs from the last to the first.
template <size_t N>
void AddValueNames(MetaMemberDescription& member, MetaEnumDescription (&records)[N], const ValueName (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        records[i] = MetaEnumDescription();
        records[i].mpEnumName = names[i].mpName;
        records[i].mEnumIntValue = names[i].mValue;
        member.AddEnumValue(&records[i]);
    }
}

template <class Wrapper, size_t N>
void DescribeWrapper(MetaClassDescription* d, const char* name, MetaMemberDescription& value, MetaMemberDescription& base,
                     MetaEnumDescription (&records)[N], const ValueName (&names)[N], MetaOperationDescription (&ops)[4])
{
    d->mFlags |= 0x8008;
    d->Initialize(name);
    d->mClassSize = static_cast<int32_t>(sizeof(Wrapper));
    d->mpVTable = &WrapperFunctions::kTable;
    Wrapper probe{};
    const char* start = reinterpret_cast<const char*>(&probe);
    value = MetaMemberDescription();
    value.mpName = "mVal";
    value.mFlags = MetaMemberDescription::eFlag_Enum;
    value.mOffset = reinterpret_cast<const char*>(&probe.mVal) - start;
    value.mpMemberDesc = GetMetaClassDescription<int>();
    AddValueNames(value, records, names);
    d->AddMember(&value);
    base = MetaMemberDescription();
    base.mpName = "Baseclass_EnumBase";
    base.mFlags = MetaMemberDescription::eFlag_BaseClass;
    base.mOffset = reinterpret_cast<const char*>(static_cast<EnumBase*>(&probe)) - start;
    base.mpMemberDesc = GetMetaClassDescription<EnumBase>();
    d->AddMember(&base);
    ops[0] = {eMetaOpId_ConvertFrom, &EnumWrapperConvertFrom, nullptr};
    ops[1] = {eMetaOpId_FromString, &EnumWrapperFromString, nullptr};
    ops[2] = {eMetaOpId_ToString, &EnumWrapperToString, nullptr};
    ops[3] = {eMetaOpId_Equivalence, &EnumWrapperEquivalence, nullptr};
    for (MetaOperationDescription& op : ops)
        d->AddOperation(&op);
}

// --- TextAlignmentType -----------------------------------------------------------------------------

int32_t TextAlignmentFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static const ValueName kChoices[] = {{"Centered", 2}, {"Left Justified", 1}, {"Right Justified", 4},
                                         {"Top", 8},      {"Middle", 16},        {"Bottom", 32},
                                         {"None", 0}};
    const String* text = TextOut(pUserData);
    if (!pObj || !text)
        return eMetaOp_Succeed;
    for (const ValueName& choice : kChoices)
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
    static const ValueName kNames[] = {{"None", 0}, {"Left Justified", 1}, {"Centered", 2}, {"Right Justified", 4},
                                       {"Top", 8},  {"Middle", 16},        {"Bottom", 32}};
    d->Initialize("TextAlignmentType");
    d->mClassSize = static_cast<int32_t>(sizeof(TextAlignmentType));
    d->mpVTable = &Word::kTable;
    sMember = MetaMemberDescription();
    sMember.mpName = "mAlignmentType";
    sMember.mFlags = MetaMemberDescription::eFlag_Enum;
    sMember.mOffset = offsetof(TextAlignmentType, mAlignmentType);
    sMember.mpMemberDesc = GetMetaClassDescription<int>();
    AddValueNames(sMember, sNames, kNames);
    d->AddMember(&sMember);
    sOps[0] = {eMetaOpId_NoName4, &AnswerOne, nullptr};
    sOps[1] = {eMetaOpId_FromString, &TextAlignmentFromString, nullptr};
    d->AddOperation(&sOps[0]);
    d->AddOperation(&sOps[1]);
}

void DescribeHAlignment(MetaClassDescription* d)
{
    static MetaMemberDescription sValue, sBase;
    static MetaEnumDescription sNames[4];
    static MetaOperationDescription sOps[4];
    static const ValueName kNames[] = {{"None", 0}, {"Left Justified", 1}, {"Centered", 2}, {"Right Justified", 3}};
    DescribeWrapper<EnumHTextAlignmentType>(d, "EnumHTextAlignmentType", sValue, sBase, sNames, kNames, sOps);
}

void DescribeVAlignment(MetaClassDescription* d)
{
    static MetaMemberDescription sValue, sBase;
    static MetaEnumDescription sNames[4];
    static MetaOperationDescription sOps[4];
    static const ValueName kNames[] = {{"None", 0}, {"Top", 1}, {"Middle", 2}, {"Bottom", 3}};
    DescribeWrapper<EnumVTextAlignmentType>(d, "EnumVTextAlignmentType", sValue, sBase, sNames, kNames, sOps);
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
