// Descriptions of the small value types that other descriptions use as members:
//
//   type                 flags     members                              operations
//   Transform            0         mRot (Quaternion), mTrans (Vector3)  eMetaOpId_ToString, eMetaOpId_FromString:
//                                                                         "<rotation>|<translation>"
//   TRange<float>        0x6       min, max (float)                     none
//   TRange<unsigned int> 0x6       min, max (uint32)                    none
//   BoundingBox          0x2       mMin, mMax (Vector3)                 none
//   Sphere               0         mCenter (Vector3), mRadius (float)   none
//   BitSetBase<1> .. <9> 0         none                                 eMetaOpId_ConvertFrom: from any BitSetBase<M>
//                                                                       (the stream layer adds eMetaOpId_Serialize)
//   ToolProps            0x400002  mbHasProps (bool)                    (eMetaOpId_Serialize comes with property sets)
//   RenderSwizzleParams  0         mSwizzle[0] .. mSwizzle[3] (uint8)   none

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/BitSetBase.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/RenderSwizzleParams.h"
#include "meta/ToolProps.h"

namespace
{
// --- Transform -------------------------------------------------------------------------------------

// The rotation's text, "|", the translation's text (each through its type's operation eMetaOpId_ToString, or the
// default, which writes nothing). Always exactly one "|".
int32_t TransformToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    Transform& t = *static_cast<Transform*>(pObj);
    String rotation;
    String translation;
    PerformMetaOperation(&t.mRot, GetMetaClassDescription<Quaternion>(), nullptr, eMetaOpId_ToString,
                         &MetaOperation_ToString_Default, &rotation);
    PerformMetaOperation(&t.mTrans, GetMetaClassDescription<Vector3>(), nullptr, eMetaOpId_ToString,
                         &MetaOperation_ToString_Default, &translation);
    *static_cast<String*>(pUserData) = rotation + "|" + translation;
    return eMetaOp_Succeed;
}

// Splits at the first "|": the rotation reads the text before it, the translation everything after
// it (a second "|" included), each through its type's from-text operation, whose results are not
// looked at. Without a "|" the transform stays as it was. Either way the reading succeeds.
int32_t TransformFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const String* text = static_cast<const String*>(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    const char* start = text->c_str();
    const char* bar = static_cast<const char*>(std::memchr(start, '|', text->length()));
    if (!bar)
        return eMetaOp_Succeed;
    Transform& t = *static_cast<Transform*>(pObj);
    String rotation(start, static_cast<size_t>(bar - start));
    String translation(bar + 1, text->length() - static_cast<size_t>(bar - start) - 1);
    PerformMetaOperation(&t.mRot, GetMetaClassDescription<Quaternion>(), nullptr, eMetaOpId_FromString,
                         &MetaOperation_FromString_Default, &rotation);
    PerformMetaOperation(&t.mTrans, GetMetaClassDescription<Vector3>(), nullptr, eMetaOpId_FromString,
                         &MetaOperation_FromString_Default, &translation);
    return eMetaOp_Succeed;
}

void DescribeTransform(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOps[2];
    BeginDescription<Transform>(d, "Transform");
    AddMemberRows(d, sMembers,
                  {{"mRot", offsetof(Transform, mRot), &GetMetaClassDescription<Quaternion>},
                   {"mTrans", offsetof(Transform, mTrans), &GetMetaClassDescription<Vector3>}});
    AddOperationRows(
        d, sOps,
        {{eMetaOpId_ToString, &TransformToString, nullptr}, {eMetaOpId_FromString, &TransformFromString, nullptr}});
}

// --- Ranges, boxes, spheres ----------------------------------------------------------------------------

// Written without a size block wherever it is a member; the members drop the usual "m" prefix.
template <class T>
void DescribeRange(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    using R = TRange<T>;
    BeginDescription<R>(d, MetaDetail::ContainerName<R>(),
                        MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag4);
    AddMemberRows(d, sMembers,
                  {{"min", offsetof(R, min), &GetMetaClassDescription<T>},
                   {"max", offsetof(R, max), &GetMetaClassDescription<T>}});
}

void DescribeBoundingBox(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<BoundingBox>(d, "BoundingBox", MetaClassDescription::eFlag_NoSizeBlock);
    AddMemberRows(d, sMembers,
                  {{"mMin", offsetof(BoundingBox, mMin), &GetMetaClassDescription<Vector3>},
                   {"mMax", offsetof(BoundingBox, mMax), &GetMetaClassDescription<Vector3>}});
}

void DescribeSphere(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Sphere>(d, "Sphere");
    AddMemberRows(d, sMembers,
                  {{"mCenter", offsetof(Sphere, mCenter), &GetMetaClassDescription<Vector3>},
                   {"mRadius", offsetof(Sphere, mRadius), &GetMetaClassDescription<float>}});
}

// --- Bit sets ------------------------------------------------------------------------------------------

// From any BitSetBase<M>: the first min(M, N) words are copied, the rest of the destination is
// cleared. Any other source goes to the conversion default.
template <int N>
int32_t BitSetConvertFrom(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                          void* pUserData)
{
    const auto* from = static_cast<const MetaOperationConvertFrom*>(pUserData);
    unsigned int sourceWords = 0;
    if (pObj && from && from->mpFrom && from->mpFromDescription &&
        std::sscanf(from->mpFromDescription->GetName().c_str(), "BitSetBase<%u>", &sourceWords) == 1)
    {
        uint32_t* words = static_cast<BitSetBase<N>*>(pObj)->mWords;
        const uint32_t* source = static_cast<const uint32_t*>(from->mpFrom);
        const unsigned int copied = sourceWords < static_cast<unsigned int>(N) ? sourceWords : N;
        for (unsigned int i = 0; i < static_cast<unsigned int>(N); ++i)
            words[i] = i < copied ? source[i] : 0u;
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pObjDescription, pContext, pUserData);
}

template <int N>
void DescribeBitSet(MetaClassDescription* d)
{
    static MetaOperationDescription sOp;
    using B = BitSetBase<N>;
    BeginDescription<B>(d, MetaDetail::ContainerName<B>());
    sOp = {eMetaOpId_ConvertFrom, &BitSetConvertFrom<N>, nullptr};
    d->AddOperation(&sOp);
}

// --- Tool properties and swizzles -----------------------------------------------------------------------

void DescribeToolProps(MetaClassDescription* d)
{
    static MetaMemberDescription sMember[1];
    BeginDescription<ToolProps>(d, "ToolProps",
                                MetaClassDescription::eFlag_NoSizeBlock | MetaClassDescription::eFlag_Flag400000);
    AddMemberRows(d, sMember, {{"mbHasProps", offsetof(ToolProps, mbHasProps), &GetMetaClassDescription<bool>}});
}

// New and Construct give the identity swizzle (each channel taken from itself).
struct SwizzleFunctions
{
    static void* New()
    {
        void* p = ::operator new(sizeof(RenderSwizzleParams), std::nothrow);
        return p ? ::new (p) RenderSwizzleParams() : nullptr;
    }
    static void Delete(void* p) { ::operator delete(p); }
    static void Construct(void* p)
    {
        if (p)
            ::new (p) RenderSwizzleParams();
    }
    static void CopyConstruct(void* pDest, const void* pSrc)
    {
        if (pDest && pSrc)
            std::memcpy(pDest, pSrc, sizeof(RenderSwizzleParams));
    }
    static void Destroy(void*) {}
    static constexpr MetaObjectFunctions kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

void DescribeRenderSwizzleParams(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription(d, "RenderSwizzleParams", 0, static_cast<int32_t>(sizeof(RenderSwizzleParams)),
                     &SwizzleFunctions::kTable);
    const int64_t base = offsetof(RenderSwizzleParams, mSwizzle);
    AddMemberRows(d, sMembers,
                  {{"mSwizzle[0]", base + 0, &GetMetaClassDescription<unsigned char>},
                   {"mSwizzle[1]", base + 1, &GetMetaClassDescription<unsigned char>},
                   {"mSwizzle[2]", base + 2, &GetMetaClassDescription<unsigned char>},
                   {"mSwizzle[3]", base + 3, &GetMetaClassDescription<unsigned char>}});
}
} // namespace

META_DESCRIPTION_GETTER(Transform, &DescribeTransform)
META_DESCRIPTION_GETTER(TRange<float>, &DescribeRange<float>)
META_DESCRIPTION_GETTER(TRange<unsigned int>, &DescribeRange<unsigned int>)
META_DESCRIPTION_GETTER(BoundingBox, &DescribeBoundingBox)
META_DESCRIPTION_GETTER(Sphere, &DescribeSphere)
META_DESCRIPTION_GETTER(BitSetBase<1>, &DescribeBitSet<1>)
META_DESCRIPTION_GETTER(BitSetBase<2>, &DescribeBitSet<2>)
META_DESCRIPTION_GETTER(BitSetBase<3>, &DescribeBitSet<3>)
META_DESCRIPTION_GETTER(BitSetBase<4>, &DescribeBitSet<4>)
META_DESCRIPTION_GETTER(BitSetBase<5>, &DescribeBitSet<5>)
META_DESCRIPTION_GETTER(BitSetBase<6>, &DescribeBitSet<6>)
META_DESCRIPTION_GETTER(BitSetBase<7>, &DescribeBitSet<7>)
META_DESCRIPTION_GETTER(BitSetBase<8>, &DescribeBitSet<8>)
META_DESCRIPTION_GETTER(BitSetBase<9>, &DescribeBitSet<9>)
META_DESCRIPTION_GETTER(ToolProps, &DescribeToolProps)
META_DESCRIPTION_GETTER(RenderSwizzleParams, &DescribeRenderSwizzleParams)
