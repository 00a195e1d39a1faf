#pragma once

// How descriptions are filled (included by meta/MetaClassDescription.h; not included directly).
//
// MetaTypeDescriber<T>::Describe fills the description of T. The generic form gives an unnamed
// description with the size of T and object functions made from T's C++ special members; a
// pointer type is described by the size of a pointer only, named "<pointee>*__ptr64" when its
// pointee has a name. Types with a description of their own specialise the getter (the
// intrinsics and the core value types below, defined in meta/*.cpp) or the describer (the
// container families, meta/ContainerDescriber.h).
//
// MetaTypeName<T> gives the spelling of T inside another type's name (template arguments). It is
// specialised for built-in types (Windows spellings), comparators and every type whose owner
// names it; class types with a description use that description's name.

#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>

#include "meta/IntrinsicTypes.h"

class String;
class Symbol;
class ContainerInterface;
class PtrBase;
struct StringCompareCaseInsensitive;
class DlgObjID;
struct DlgObjIDLess;
struct Color;
struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct ColorHDR;
class Flags;
struct EnumBase;
struct TextAlignmentType;
struct EnumHTextAlignmentType;
struct EnumVTextAlignmentType;
template <class T>
class Ptr;
class DebugString;
class HandleBase;
struct Transform;
struct BoundingBox;
struct Sphere;
struct ToolProps;
struct RenderSwizzleParams;
struct EnumMeshDebugRenderType;
struct EnumPlatformType;
namespace RecordingUtils
{
struct EnumRecordingStatus;
}
template <class T>
struct TRange;
template <int N>
struct BitSetBase;
template <class T>
class Handle;
template <class T>
class HandleLock;

// --- Spelling of types inside names -----------------------------------------------------------

template <class T>
struct MetaTypeName
{
};

#define META_TYPE_NAME(Type, Text)                                                                 \
    template <>                                                                                    \
    struct MetaTypeName<Type>                                                                      \
    {                                                                                              \
        static constexpr const char* kName = Text;                                                 \
    }

META_TYPE_NAME(void, "void");
META_TYPE_NAME(bool, "bool");
META_TYPE_NAME(char, "char");
META_TYPE_NAME(signed char, "signedchar");
META_TYPE_NAME(unsigned char, "unsignedchar");
META_TYPE_NAME(short, "short");
META_TYPE_NAME(unsigned short, "unsignedshort");
META_TYPE_NAME(int, "int");
META_TYPE_NAME(unsigned int, "unsignedint");
META_TYPE_NAME(long, "__int64");
META_TYPE_NAME(unsigned long, "unsigned__int64");
META_TYPE_NAME(long long, "__int64");
META_TYPE_NAME(unsigned long long, "unsigned__int64");
META_TYPE_NAME(float, "float");
META_TYPE_NAME(double, "double");
META_TYPE_NAME(long32, "long");
META_TYPE_NAME(ulong32, "unsignedlong");
META_TYPE_NAME(MetaRuntimeInt::UChar, "unsignedchar");
META_TYPE_NAME(MetaRuntimeInt::Short, "short");
META_TYPE_NAME(MetaRuntimeInt::UShort, "unsignedshort");
META_TYPE_NAME(MetaRuntimeInt::Int, "int");
META_TYPE_NAME(MetaRuntimeInt::UInt, "unsignedint");
META_TYPE_NAME(String, "String");
META_TYPE_NAME(Symbol, "Symbol");
META_TYPE_NAME(StringCompareCaseInsensitive, "StringCompareCaseInsensitive");
META_TYPE_NAME(ContainerInterface, "ContainerInterface");
META_TYPE_NAME(PtrBase, "PtrBase");
META_TYPE_NAME(Color, "Color");
META_TYPE_NAME(Vector2, "Vector2");
META_TYPE_NAME(Vector3, "Vector3");
META_TYPE_NAME(Vector4, "Vector4");
META_TYPE_NAME(Quaternion, "Quaternion");
META_TYPE_NAME(DlgObjID, "DlgObjID");
META_TYPE_NAME(DlgObjIDLess, "DlgObjIDLess");
META_TYPE_NAME(ColorHDR, "ColorHDR");
META_TYPE_NAME(Flags, "Flags");
META_TYPE_NAME(EnumBase, "EnumBase");
META_TYPE_NAME(TextAlignmentType, "TextAlignmentType");
META_TYPE_NAME(EnumHTextAlignmentType, "EnumHTextAlignmentType");
META_TYPE_NAME(EnumVTextAlignmentType, "EnumVTextAlignmentType");
META_TYPE_NAME(DebugString, "DebugString");
META_TYPE_NAME(HandleBase, "HandleBase");
META_TYPE_NAME(Transform, "Transform");
META_TYPE_NAME(BoundingBox, "BoundingBox");
META_TYPE_NAME(Sphere, "Sphere");
META_TYPE_NAME(ToolProps, "ToolProps");
META_TYPE_NAME(RenderSwizzleParams, "RenderSwizzleParams");
META_TYPE_NAME(EnumMeshDebugRenderType, "EnumMeshDebugRenderType");
META_TYPE_NAME(EnumPlatformType, "EnumPlatformType");
META_TYPE_NAME(RecordingUtils::EnumRecordingStatus, "RecordingUtils::EnumRecordingStatus");

namespace MetaDetail
{
// A growing name under construction; `valid` turns false when a part has no spelling.
struct NameBuilder
{
    char mText[512];
    uint32_t mLength = 0;
    bool mValid = true;

    void Append(const char* pText);
    void AppendInt(int value);
};

template <class T>
void AppendTypeName(NameBuilder& name);

template <class T>
struct TypeNameAppender
{
    static void Append(NameBuilder& name)
    {
        if constexpr (requires { MetaTypeName<T>::kName; })
            name.Append(MetaTypeName<T>::kName);
        else
            name.mValid = false;
    }
};
template <class T>
struct TypeNameAppender<const T>
{
    static void Append(NameBuilder& name)
    {
        AppendTypeName<T>(name);
        name.Append("const");
    }
};
template <class T>
struct TypeNameAppender<T*>
{
    static void Append(NameBuilder& name)
    {
        AppendTypeName<T>(name);
        name.Append("*__ptr64");
    }
};
template <class K>
struct TypeNameAppender<std::less<K>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("less<");
        AppendTypeName<K>(name);
        name.Append(">");
    }
};
template <class X>
struct TypeNameAppender<Ptr<X>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("Ptr<");
        AppendTypeName<X>(name);
        name.Append(">");
    }
};

template <class T>
struct TypeNameAppender<Handle<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("Handle<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};
template <class T>
struct TypeNameAppender<HandleLock<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("HandleLock<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};
template <class T>
struct TypeNameAppender<TRange<T>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("TRange<");
        AppendTypeName<T>(name);
        name.Append(">");
    }
};
template <int N>
struct TypeNameAppender<BitSetBase<N>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("BitSetBase<");
        name.AppendInt(N);
        name.Append(">");
    }
};

template <class T>
void AppendTypeName(NameBuilder& name)
{
    TypeNameAppender<T>::Append(name);
}

// The kept name of a finished builder, or null when some part had no spelling.
const char* FinishName(const NameBuilder& name);

// The generic object functions of T (slots stay empty where T lacks the special member).
template <class T>
struct ObjectFunctionsOf
{
    static void* New() { return new (std::nothrow) T(); }
    static void Delete(void* pObj) { delete static_cast<T*>(pObj); }
    static void Construct(void* pStorage)
    {
        if (pStorage)
            ::new (pStorage) T();
    }
    static void CopyConstruct(void* pDest, const void* pSrc)
    {
        if (pDest && pSrc)
            ::new (pDest) T(*static_cast<const T*>(pSrc));
    }
    static void Destroy(void* pObj)
    {
        if (pObj)
            static_cast<T*>(pObj)->~T();
    }

    static constexpr bool kDefault = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;
    static constexpr bool kCopy = std::is_copy_constructible_v<T> && !std::is_abstract_v<T>;
    static constexpr bool kDestroy = std::is_destructible_v<T>;

    // Slots are chosen with if constexpr so that missing special members are never instantiated.
    static constexpr MetaObjectFunctions MakeTable()
    {
        MetaObjectFunctions table;
        if constexpr (kDefault && kDestroy)
            table.mpNew = &New;
        if constexpr (kDestroy)
        {
            table.mpDelete = &Delete;
            table.mpDestroy = &Destroy;
        }
        if constexpr (kDefault)
            table.mpConstruct = &Construct;
        if constexpr (kCopy)
            table.mpCopyConstruct = &CopyConstruct;
        return table;
    }
    static constexpr MetaObjectFunctions kTable = MakeTable();
};

} // namespace MetaDetail

// Typed lock handles are described by resources/HandleLockDescriber.h (declared here so that no
// translation unit builds the generic description of one by mistake).
template <class T>
struct MetaTypeDescriber<HandleLock<T>>;

// --- The generic describer ----------------------------------------------------------------------

template <class T>
struct MetaTypeDescriber
{
    static void Describe(MetaClassDescription* pDescription)
    {
        MetaDetail::NameBuilder name;
        MetaDetail::AppendTypeName<T>(name);
        pDescription->Initialize(MetaDetail::FinishName(name));
        if constexpr (std::is_pointer_v<T>)
        {
            pDescription->mClassSize = static_cast<int32_t>(sizeof(void*));
        }
        else
        {
            pDescription->mClassSize = static_cast<int32_t>(sizeof(T));
            pDescription->mpVTable = &MetaDetail::ObjectFunctionsOf<T>::kTable;
        }
    }
};

// --- Types with descriptions of their own (defined in meta/*.cpp) --------------------------------

// Named intrinsics.
template <> MetaClassDescription* GetMetaClassDescription<bool>();
template <> MetaClassDescription* GetMetaClassDescription<signed char>();
template <> MetaClassDescription* GetMetaClassDescription<unsigned char>();
template <> MetaClassDescription* GetMetaClassDescription<short>();
template <> MetaClassDescription* GetMetaClassDescription<unsigned short>();
template <> MetaClassDescription* GetMetaClassDescription<int>();
template <> MetaClassDescription* GetMetaClassDescription<unsigned int>();
template <> MetaClassDescription* GetMetaClassDescription<long>();
template <> MetaClassDescription* GetMetaClassDescription<unsigned long>();
template <> MetaClassDescription* GetMetaClassDescription<float>();
template <> MetaClassDescription* GetMetaClassDescription<double>();
template <> MetaClassDescription* GetMetaClassDescription<String>();
// Run-time-named intrinsics.
template <> MetaClassDescription* GetMetaClassDescription<char>();
template <> MetaClassDescription* GetMetaClassDescription<long long>();
template <> MetaClassDescription* GetMetaClassDescription<unsigned long long>();
template <> MetaClassDescription* GetMetaClassDescription<long32>();
template <> MetaClassDescription* GetMetaClassDescription<ulong32>();
template <> MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UChar>();
template <> MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::Short>();
template <> MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UShort>();
template <> MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::Int>();
template <> MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UInt>();
// Core value and base types.
template <> MetaClassDescription* GetMetaClassDescription<Symbol>();
template <> MetaClassDescription* GetMetaClassDescription<ContainerInterface>();
template <> MetaClassDescription* GetMetaClassDescription<Ptr<PtrBase>>();
template <> MetaClassDescription* GetMetaClassDescription<Color>();
template <> MetaClassDescription* GetMetaClassDescription<Vector2>();
template <> MetaClassDescription* GetMetaClassDescription<Vector3>();
template <> MetaClassDescription* GetMetaClassDescription<Vector4>();
template <> MetaClassDescription* GetMetaClassDescription<Quaternion>();
template <> MetaClassDescription* GetMetaClassDescription<ColorHDR>();
template <> MetaClassDescription* GetMetaClassDescription<Flags>();
template <> MetaClassDescription* GetMetaClassDescription<EnumBase>();
template <> MetaClassDescription* GetMetaClassDescription<TextAlignmentType>();
template <> MetaClassDescription* GetMetaClassDescription<EnumHTextAlignmentType>();
template <> MetaClassDescription* GetMetaClassDescription<EnumVTextAlignmentType>();
template <> MetaClassDescription* GetMetaClassDescription<DlgObjID>();
template <> MetaClassDescription* GetMetaClassDescription<DebugString>();
// Value types and enum wrappers of the type-description builders (meta/ValueTypeBuilders.cpp,
// meta/EnumWrapperDescriptions.cpp).
template <> MetaClassDescription* GetMetaClassDescription<Transform>();
template <> MetaClassDescription* GetMetaClassDescription<TRange<float>>();
template <> MetaClassDescription* GetMetaClassDescription<BoundingBox>();
template <> MetaClassDescription* GetMetaClassDescription<Sphere>();
template <> MetaClassDescription* GetMetaClassDescription<BitSetBase<1>>();
template <> MetaClassDescription* GetMetaClassDescription<BitSetBase<2>>();
template <> MetaClassDescription* GetMetaClassDescription<ToolProps>();
template <> MetaClassDescription* GetMetaClassDescription<RenderSwizzleParams>();
template <> MetaClassDescription* GetMetaClassDescription<EnumMeshDebugRenderType>();
template <> MetaClassDescription* GetMetaClassDescription<EnumPlatformType>();
template <> MetaClassDescription* GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>();

#include "meta/ContainerDescriber.h"
