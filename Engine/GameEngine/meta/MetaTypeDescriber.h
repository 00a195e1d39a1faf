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
// MetaTypeName<T> gives the spelling of T inside another type's name (template arguments). This
// file spells only the built-in types (Windows spellings) and the core value types, which sit
// below the description layer; every other type names itself in its own header through the hooks
// of meta/MetaFwd.h (MetaTypeNameOf, MetaTemplateNameOf), so that no later type edits this file.
// An explicit specialisation of MetaTypeName also names a type (tests use it for local types).
// Class types with a description use that description's name.

#include <cstdint>
#include <new>
#include <type_traits>

#include "meta/IntrinsicTypes.h"
#include "meta/MetaFwd.h"

// The core types named and described here (their headers may not include this layer).
class String;
class Symbol;
class ContainerInterface; // the base of every container description (meta/ContainerDescriber.h)
class PtrBase;
class DlgObjID;
struct DlgObjIDLess;
struct Color;
struct Vector2;
struct Vector3;
struct Vector4;
struct Matrix4;
struct Quaternion;
struct ColorHDR;
class Flags;
template <class T>
class Ptr;
struct Transform;
struct BoundingBox;
struct Sphere;
template <class T>
struct TRange;
template <int N>
struct BitSetBase;

// --- Spelling of types inside names -----------------------------------------------------------

// Unnamed unless the type's own hook or an explicit specialisation names it.
template <class T>
struct MetaTypeName
{
};
template <class T>
requires requires
{
    MetaTypeNameOf(MetaTypeTag<T>{});
}
struct MetaTypeName<T>
{
    static constexpr const char* kName = MetaTypeNameOf(MetaTypeTag<T>{});
};

#define META_TYPE_NAME(Type, Text)                 \
    template <>                                    \
    struct MetaTypeName<Type>                      \
    {                                              \
        static constexpr const char* kName = Text; \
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
META_TYPE_NAME(ContainerInterface, "ContainerInterface");
META_TYPE_NAME(PtrBase, "PtrBase");
META_TYPE_NAME(Color, "Color");
META_TYPE_NAME(Vector2, "Vector2");
META_TYPE_NAME(Vector3, "Vector3");
META_TYPE_NAME(Vector4, "Vector4");
META_TYPE_NAME(Matrix4, "Matrix4");
META_TYPE_NAME(Quaternion, "Quaternion");
META_TYPE_NAME(DlgObjID, "DlgObjID");
META_TYPE_NAME(DlgObjIDLess, "DlgObjIDLess");
META_TYPE_NAME(ColorHDR, "ColorHDR");
META_TYPE_NAME(Flags, "Flags");
META_TYPE_NAME(Transform, "Transform");
META_TYPE_NAME(BoundingBox, "BoundingBox");
META_TYPE_NAME(Sphere, "Sphere");

template <class X>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<Ptr<X>>)
{
    return "Ptr";
}
template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<TRange<T>>)
{
    return "TRange";
}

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
// A class template with one type argument whose hook names the template: "Name<argument>".
template <template <class> class Template, class Argument>
requires requires
{
    MetaTemplateNameOf(MetaTypeTag<Template<Argument>>{});
}
struct TypeNameAppender<Template<Argument>>
{
    static void Append(NameBuilder& name)
    {
        name.Append(MetaTemplateNameOf(MetaTypeTag<Template<Argument>>{}));
        name.Append("<");
        AppendTypeName<Argument>(name);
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
//
// Only the built-in and core types are declared here (and ContainerInterface, the base member of
// every container description below); any other type declares the getter of its description in
// its own header, beside its name hook.

// Named intrinsics (the built-in arithmetic types are declared in meta/MetaFwd.h).
template <>
MetaClassDescription* GetMetaClassDescription<String>();
// Run-time-named intrinsics.
template <>
MetaClassDescription* GetMetaClassDescription<long32>();
template <>
MetaClassDescription* GetMetaClassDescription<ulong32>();
template <>
MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UChar>();
template <>
MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::Short>();
template <>
MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UShort>();
template <>
MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::Int>();
template <>
MetaClassDescription* GetMetaClassDescription<MetaRuntimeInt::UInt>();
// Core value and base types.
template <>
MetaClassDescription* GetMetaClassDescription<Symbol>();
template <>
MetaClassDescription* GetMetaClassDescription<ContainerInterface>();
template <>
MetaClassDescription* GetMetaClassDescription<Ptr<PtrBase>>();
template <>
MetaClassDescription* GetMetaClassDescription<Color>();
template <>
MetaClassDescription* GetMetaClassDescription<Vector2>();
template <>
MetaClassDescription* GetMetaClassDescription<Vector3>();
template <>
MetaClassDescription* GetMetaClassDescription<Vector4>();
template <>
MetaClassDescription* GetMetaClassDescription<Matrix4>();
template <>
MetaClassDescription* GetMetaClassDescription<Quaternion>();
template <>
MetaClassDescription* GetMetaClassDescription<ColorHDR>();
template <>
MetaClassDescription* GetMetaClassDescription<Flags>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgObjID>();
// Core value types of the type-description builders (meta/ValueTypeBuilders.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<Transform>();
template <>
MetaClassDescription* GetMetaClassDescription<TRange<float>>();
template <>
MetaClassDescription* GetMetaClassDescription<TRange<unsigned int>>();
template <>
MetaClassDescription* GetMetaClassDescription<BoundingBox>();
template <>
MetaClassDescription* GetMetaClassDescription<Sphere>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<1>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<2>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<3>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<4>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<5>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<6>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<7>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<8>>();
template <>
MetaClassDescription* GetMetaClassDescription<BitSetBase<9>>();

#include "meta/ContainerDescriber.h"
