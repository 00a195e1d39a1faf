#pragma once

// The names of the type-description layer that lower layers may mention without depending on it:
// a core type can hand out or keep the description of a type (its type id), and declare that its
// own description exists, while the description is built in meta/. Nothing here has a body but
// the empty name tag.

#include <cstdint>

class MetaClassDescription;
class MetaMemberDescription;

// The type of every meta operation and every default: (object, its description, the member
// description it was reached through or null, user data whose layout depends on the operation id).
// Declarations name it (`MetaOperationFn MetaOperation_Serialize;`); definitions spell the
// parameters out. Descriptions keep pointers to such functions (MetaOperation).
using MetaOperationFn = int32_t(void* pObj, MetaClassDescription* pObjDescription,
                                MetaMemberDescription* pContextDescription, void* pUserData);
using MetaOperation = MetaOperationFn*;

// Fills the description of T; specialised by every type with a description of its own.
template <class T>
struct MetaTypeDescriber;

// The one description of T (meta/MetaClassDescription.h).
template <class T>
MetaClassDescription* GetMetaClassDescription();

// The name hooks. A type described above the core names itself beside its definition, so adding a
// type touches no central file (meta/MetaTypeDescriber.h finds the hooks):
//
//   constexpr const char* MetaTypeNameOf(MetaTypeTag<DebugString>) { return "DebugString"; }
//
// and a class template with one type argument names its template ("Handle<" its argument ">"):
//
//   template <class T>
//   constexpr const char* MetaTemplateNameOf(MetaTypeTag<Handle<T>>) { return "Handle"; }
//
// Declare a hook in the namespace of its type (argument-dependent lookup finds it) right after
// the type's definition. The tag matches the type exactly: a derived class never inherits the
// name of its base.
template <class T>
struct MetaTypeTag
{
};

// The built-in arithmetic types have descriptions of their own (meta/IntrinsicTypes.cpp). They are
// declared here, so that every unit that can ask for a description, even one that sees only these
// declarations (a delegate of an int), asks for the same one.
template <>
MetaClassDescription* GetMetaClassDescription<bool>();
template <>
MetaClassDescription* GetMetaClassDescription<char>();
template <>
MetaClassDescription* GetMetaClassDescription<signed char>();
template <>
MetaClassDescription* GetMetaClassDescription<unsigned char>();
template <>
MetaClassDescription* GetMetaClassDescription<short>();
template <>
MetaClassDescription* GetMetaClassDescription<unsigned short>();
template <>
MetaClassDescription* GetMetaClassDescription<int>();
template <>
MetaClassDescription* GetMetaClassDescription<unsigned int>();
template <>
MetaClassDescription* GetMetaClassDescription<long>();
template <>
MetaClassDescription* GetMetaClassDescription<unsigned long>();
template <>
MetaClassDescription* GetMetaClassDescription<long long>();
template <>
MetaClassDescription* GetMetaClassDescription<unsigned long long>();
template <>
MetaClassDescription* GetMetaClassDescription<float>();
template <>
MetaClassDescription* GetMetaClassDescription<double>();
