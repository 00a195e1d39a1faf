// Descriptions of the core value types: Symbol, the small vectors, Matrix4, Color, Quaternion and
// DlgObjID.

#include <cstddef>
#include <new>

#include "core/diag/EventLoggerEvent.h"
#include "core/diag/TextBuffer.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/object/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/DescriptionOperationHelpers.h"
#include "meta/IntrinsicOperations.h"
#include "meta/MathMetaOperations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{
// --- Symbol -------------------------------------------------------------------------------------------

int32_t SymbolEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    record->mbEqual = *static_cast<const Symbol*>(pObj) == *static_cast<const Symbol*>(record->mpOther);
    return eMetaOp_Succeed;
}

int32_t SymbolConvertFrom(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pMember,
                          void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    if (from && from->mpFrom && from->mpFromDescription == GetMetaClassDescription<String>())
    {
        *static_cast<Symbol*>(pObj) = Symbol(*static_cast<const String*>(from->mpFrom));
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pDescription, pMember, pUserData);
}

// A symbol keeps no text: its text form is always empty.
int32_t SymbolToString(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *OperationTextOut(pUserData) = String();
    return eMetaOp_Succeed;
}

int32_t SymbolFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *static_cast<Symbol*>(pObj) = Symbol(*OperationTextOut(pUserData));
    return eMetaOp_Succeed;
}

// --- Vectors and colours ---------------------------------------------------------------------------------

int32_t Vector2ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const Vector2& v = *static_cast<const Vector2*>(pObj);
    *OperationTextOut(pUserData) = String::Format("%f,%f", static_cast<double>(v.x), static_cast<double>(v.y));
    return eMetaOp_Succeed;
}

int32_t Vector2FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    float values[2];
    ReadCommaSeparatedFloats(*OperationTextOut(pUserData), values, 2);
    *static_cast<Vector2*>(pObj) = Vector2{values[0], values[1]};
    return eMetaOp_Succeed;
}

int32_t Vector2Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const Vector2& a = *static_cast<const Vector2*>(pObj);
    const Vector2& b = *static_cast<const Vector2*>(record->mpOther);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    record->mbEqual = dx * dx + dy * dy < 1e-6f;
    return eMetaOp_Succeed;
}

int32_t Vector3ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const Vector3& v = *static_cast<const Vector3*>(pObj);
    *OperationTextOut(pUserData) =
        String::Format("%f,%f,%f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return eMetaOp_Succeed;
}

int32_t Vector3FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    float values[3];
    ReadCommaSeparatedFloats(*OperationTextOut(pUserData), values, 3);
    *static_cast<Vector3*>(pObj) = Vector3{values[0], values[1], values[2]};
    return eMetaOp_Succeed;
}

int32_t Vector3Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const Vector3& a = *static_cast<const Vector3*>(pObj);
    const Vector3& b = *static_cast<const Vector3*>(record->mpOther);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // Written as "not at least" so that a NaN distance counts as equal.
    record->mbEqual = !(dx * dx + dy * dy + dz * dz >= 1e-8f);
    return eMetaOp_Succeed;
}

int32_t ColorEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const Color& a = *static_cast<const Color*>(pObj);
    const Color& b = *static_cast<const Color*>(record->mpOther);
    record->mbEqual = LooseFloatEqual(a.r, b.r) && LooseFloatEqual(a.g, b.g) && LooseFloatEqual(a.b, b.b) &&
                      LooseFloatEqual(a.a, b.a);
    return eMetaOp_Succeed;
}

// Quaternions compare component by component: q and -q differ, and a NaN matches anything.
int32_t QuaternionEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    const Quaternion& a = *static_cast<const Quaternion*>(pObj);
    const Quaternion& b = *static_cast<const Quaternion*>(record->mpOther);
    record->mbEqual = LooseFloatEqual(a.x, b.x) && LooseFloatEqual(a.y, b.y) && LooseFloatEqual(a.z, b.z) &&
                      LooseFloatEqual(a.w, b.w);
    return eMetaOp_Succeed;
}

} // namespace

namespace
{
void DescribeSymbol(MetaClassDescription* d)
{
    static MetaMemberDescription sCrc[1];
    static MetaOperationDescription sOps[4];
    BeginDescription<Symbol>(d, "Symbol",
                             MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag400000);
    AddMemberRows(d, sCrc, {{"mCrc64", 0, &GetMetaClassDescription<unsigned long>}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_Equivalence, &SymbolEquivalence, nullptr},
                      {eMetaOpId_ConvertFrom, &SymbolConvertFrom, nullptr},
                      {eMetaOpId_ToString, &SymbolToString, nullptr},
                      {eMetaOpId_FromString, &SymbolFromString, nullptr}});
}

constexpr auto kFloat = &GetMetaClassDescription<float>;

void DescribeVector2(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOps[3];
    BeginDescription<Vector2>(d, "Vector2",
                              MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag4);
    AddMemberRows(d, sMembers, {{"x", offsetof(Vector2, x), kFloat}, {"y", offsetof(Vector2, y), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &Vector2ToString, nullptr},
                      {eMetaOpId_FromString, &Vector2FromString, nullptr},
                      {eMetaOpId_Equivalence, &Vector2Equivalence, nullptr}});
}

void DescribeVector3(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOps[3];
    BeginDescription<Vector3>(d, "Vector3",
                              MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag4);
    AddMemberRows(d, sMembers,
                  {{"x", offsetof(Vector3, x), kFloat},
                   {"y", offsetof(Vector3, y), kFloat},
                   {"z", offsetof(Vector3, z), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &Vector3ToString, nullptr},
                      {eMetaOpId_FromString, &Vector3FromString, nullptr},
                      {eMetaOpId_Equivalence, &Vector3Equivalence, nullptr}});
}

// A matrix has no members: it is stored as its sixteen floats by the serialiser the stream layer
// adds, with no size block.
void DescribeMatrix4(MetaClassDescription* d)
{
    BeginDescription<Matrix4>(d, "Matrix4", MetaClassDescription::eFlag_NoSizeBlock);
}

void DescribeVector4(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOps[2];
    BeginDescription<Vector4>(d, "Vector4", MetaClassDescription::eFlag_NoSizeBlock);
    AddMemberRows(d, sMembers,
                  {{"x", offsetof(Vector4, x), kFloat},
                   {"y", offsetof(Vector4, y), kFloat},
                   {"z", offsetof(Vector4, z), kFloat},
                   {"w", offsetof(Vector4, w), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &MetaOperation_ToStringVector4, nullptr},
                      {eMetaOpId_FromString, &MetaOperation_FromStringVector4, nullptr}});
}

void DescribeColor(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOps[3];
    BeginDescription<Color>(d, "Color", MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag4);
    AddMemberRows(d, sMembers,
                  {{"r", offsetof(Color, r), kFloat},
                   {"g", offsetof(Color, g), kFloat},
                   {"b", offsetof(Color, b), kFloat},
                   {"a", offsetof(Color, a), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &MetaOperation_ToStringColor, nullptr},
                      {eMetaOpId_FromString, &MetaOperation_FromStringColor, nullptr},
                      {eMetaOpId_Equivalence, &ColorEquivalence, nullptr}});
}

void DescribeQuaternion(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOps[3];
    BeginDescription<Quaternion>(d, "Quaternion",
                                 MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag4);
    AddMemberRows(d, sMembers,
                  {{"x", offsetof(Quaternion, x), kFloat},
                   {"y", offsetof(Quaternion, y), kFloat},
                   {"z", offsetof(Quaternion, z), kFloat},
                   {"w", offsetof(Quaternion, w), kFloat}});
    AddOperationRows(d, sOps,
                     {{eMetaOpId_ToString, &MetaOperation_ToStringQuaternion, nullptr},
                      {eMetaOpId_FromString, &MetaOperation_FromStringQuaternion, nullptr},
                      {eMetaOpId_Equivalence, &QuaternionEquivalence, nullptr}});
}

// A dialog object id: one Symbol member; Construct clears it.
struct DlgObjIDFunctions
{
    static void* New() { return new (std::nothrow) DlgObjID(Symbol()); }
    static void Delete(void* p) { delete static_cast<DlgObjID*>(p); }
    static void Construct(void* p) { ::new (p) DlgObjID(Symbol()); }
    static void CopyConstruct(void* pDest, const void* pSrc)
    {
        ::new (pDest) DlgObjID(*static_cast<const DlgObjID*>(pSrc));
    }
    static void Destroy(void* p) { static_cast<DlgObjID*>(p)->~DlgObjID(); }
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

void DescribeDlgObjID(MetaClassDescription* d)
{
    static MetaMemberDescription sId[1];
    BeginDescription(d, "DlgObjID", 0, static_cast<int32_t>(sizeof(DlgObjID)), &DlgObjIDFunctions::kTable);
    AddMemberRows(d, sId, {{"mID", offsetof(DlgObjID, mID), &GetMetaClassDescription<Symbol>}});
}
} // namespace

META_DESCRIPTION_GETTER(Symbol, &DescribeSymbol)
META_DESCRIPTION_GETTER(DlgObjID, &DescribeDlgObjID)
META_DESCRIPTION_GETTER(Vector2, &DescribeVector2)
META_DESCRIPTION_GETTER(Vector3, &DescribeVector3)
META_DESCRIPTION_GETTER(Vector4, &DescribeVector4)
META_DESCRIPTION_GETTER(Matrix4, &DescribeMatrix4)
META_DESCRIPTION_GETTER(Color, &DescribeColor)
META_DESCRIPTION_GETTER(Quaternion, &DescribeQuaternion)

// --- Diagnostics records ------------------------------------------------------------------------

void MetaTypeDescriber<TextBuffer::Line>::Describe(MetaClassDescription* pDescription)
{
    static MetaMemberDescription sLength;
    pDescription->Initialize("TextBuffer::Line");
    pDescription->mClassSize = static_cast<int32_t>(sizeof(TextBuffer::Line));
    sLength = MetaMemberDescription();
    sLength.mpName = "mLength";
    sLength.mOffset = static_cast<int64_t>(offsetof(TextBuffer::Line, mLength));
    sLength.mpMemberDesc = GetMetaClassDescription<int32_t>();
    pDescription->AddMember(&sLength);
}

void MetaTypeDescriber<EventLoggerEvent>::Describe(MetaClassDescription* pDescription)
{
    static MetaMemberDescription sMembers[2];
    static const struct
    {
        const char* name;
        int64_t offset;
    } kRows[2] = {
        {"mEventID", static_cast<int64_t>(offsetof(EventLoggerEvent, mEventID))},
        {"mMaxSeverity", static_cast<int64_t>(offsetof(EventLoggerEvent, mMaxSeverity))},
    };
    pDescription->Initialize("EventLoggerEvent");
    pDescription->mClassSize = static_cast<int32_t>(sizeof(EventLoggerEvent));
    for (int i = 0; i < 2; ++i)
    {
        sMembers[i] = MetaMemberDescription();
        sMembers[i].mpName = kRows[i].name;
        sMembers[i].mOffset = kRows[i].offset;
        sMembers[i].mpMemberDesc = GetMetaClassDescription<int32_t>();
        pDescription->AddMember(&sMembers[i]);
    }
}
