// Descriptions of the enum wrappers of meta/EnumWrapperList.inl.

#include "meta/EnumWrapperTables.h"

#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"

#define ENUM_WRAPPER(Type, Name, ...)                        \
    namespace                                                \
    {                                                        \
    void Describe_##Type(MetaClassDescription* d)            \
    {                                                        \
        static const EnumValueName kNames[] = {__VA_ARGS__}; \
        DescribeEnumWrapper<Type>(d, Name, kNames);          \
    }                                                        \
    }                                                        \
    META_DESCRIPTION_GETTER(Type, &Describe_##Type)
#include "meta/EnumWrapperList.inl"
#undef ENUM_WRAPPER

void DescribeEnumWrapperTables()
{
#define ENUM_WRAPPER(Type, Name, ...) GetMetaClassDescription<Type>();
#include "meta/EnumWrapperList.inl"
#undef ENUM_WRAPPER
}
