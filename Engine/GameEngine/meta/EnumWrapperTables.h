#pragma once

// The enum wrappers whose value lists are pure data (meta/EnumWrapperList.inl): one 4-byte class
// each on EnumBase, described like every wrapper (meta/EnumWrapperSupport.h).

#include <cstdint>

#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"

#define ENUM_WRAPPER(Type, Name, ...)                       \
    struct Type : EnumBase                                  \
    {                                                       \
        int32_t mVal;                                       \
    };                                                      \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<Type>) \
    {                                                       \
        return Name;                                        \
    }                                                       \
    template <>                                             \
    MetaClassDescription* GetMetaClassDescription<Type>();
#include "meta/EnumWrapperList.inl"
#undef ENUM_WRAPPER

// Builds every wrapper of the list, in list order.
void DescribeEnumWrapperTables();
