#pragma once

// Resource types whose subsystems are not built yet still need a description, so that handles,
// animated values and addresses can name them. A stand-in is an empty class with its stored name
// and a description that gives that name, the type's file extension and its class flags, and
// nothing else (resources/ResourceStandInDescription.h): with no members, no operations and no
// object functions, nothing of the type is ever created or loaded. The subsystem's own class and
// description take the stand-in's place when it lands.
//
// Beside the class, at global scope:
//
//   RESOURCE_STAND_IN_DECLARATIONS(D3DMesh, "D3DMesh")

#include "meta/MetaFwd.h"

// The stored name of `Type` and the declaration of its description's getter.
#define RESOURCE_STAND_IN_DECLARATIONS(Type, name)          \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<Type>) \
    {                                                       \
        return name;                                        \
    }                                                       \
    template <>                                             \
    MetaClassDescription* GetMetaClassDescription<Type>();
