#include "meta/MathMetaOperations.h"

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector4.h"
#include "core/text/String.h"
#include "meta/IntrinsicOperations.h"
#include "meta/MetaClassDescription.h"

#include <cstdlib>
#include <cstring>

namespace
{
int32_t WriteFields(const float* v, void* pUserData)
{
    String* out = static_cast<String*>(pUserData);
    if (!out)
        return eMetaOp_Fail;
    *out = String::Format("%f,%f,%f,%f", static_cast<double>(v[0]), static_cast<double>(v[1]),
                          static_cast<double>(v[2]), static_cast<double>(v[3]));
    return eMetaOp_Succeed;
}

template <class T>
int32_t ToText(void* pObj, void* pUserData, float T::*a, float T::*b, float T::*c, float T::*d)
{
    const T& value = *static_cast<const T*>(pObj);
    const float fields[4] = {value.*a, value.*b, value.*c, value.*d};
    return WriteFields(fields, pUserData);
}

// Every four-component form reads by the comma rule of the small value types: a missing field
// repeats the last one present, a trailing comma makes the rest 0. Only a missing text fails.
template <class T>
int32_t FromText(void* pObj, void* pUserData, float T::*a, float T::*b, float T::*c, float T::*d)
{
    const String* text = static_cast<const String*>(pUserData);
    float fields[4];
    if (!text)
        return eMetaOp_Fail;
    ReadCommaSeparatedFloats(*text, fields, 4);
    T& value = *static_cast<T*>(pObj);
    value.*a = fields[0];
    value.*b = fields[1];
    value.*c = fields[2];
    value.*d = fields[3];
    return eMetaOp_Succeed;
}

} // namespace

int32_t MetaOperation_ToStringQuaternion(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return ToText<Quaternion>(pObj, pUserData, &Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w);
}

int32_t MetaOperation_FromStringQuaternion(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return FromText<Quaternion>(pObj, pUserData, &Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w);
}

int32_t MetaOperation_ToStringVector4(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return ToText<Vector4>(pObj, pUserData, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w);
}

int32_t MetaOperation_FromStringVector4(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return FromText<Vector4>(pObj, pUserData, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w);
}

int32_t MetaOperation_ToStringColor(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return ToText<Color>(pObj, pUserData, &Color::r, &Color::g, &Color::b, &Color::a);
}

int32_t MetaOperation_FromStringColor(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return FromText<Color>(pObj, pUserData, &Color::r, &Color::g, &Color::b, &Color::a);
}
