#pragma once

// The names of the type-description layer that lower layers may mention without depending on it:
// a core type can hand out or keep the description of a type (its type id), and declare that its
// own description exists, while the description is built in meta/. Nothing here has a body.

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
