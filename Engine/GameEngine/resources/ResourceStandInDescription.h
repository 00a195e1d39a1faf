#pragma once

// The descriptions of stand-in resource types (resources/ResourceStandIn.h): the stored name, the
// file extension and the class flags. One line per type, in the folder of the subsystem that owns
// it:
//
//   RESOURCE_STAND_IN_GETTER(D3DMesh, "d3dmesh", MetaClassDescription::eFlag_RenderResource)

#include <cstdint>

#include "meta/MetaDescriptionTables.h"
#include "resources/ResourceStandIn.h"

// Fills a stand-in description; `pExtension` is null for a type that has no files of its own.
inline void DescribeResourceStandIn(MetaClassDescription* d, const char* pName, const char* pExtension, uint32_t flags,
                                    int32_t size)
{
    BeginDescription(d, pName, flags, size, nullptr);
    d->mpExt = pExtension;
}

// Defines GetMetaClassDescription<Type>() as a stand-in description.
#define RESOURCE_STAND_IN_GETTER(Type, extension, flags)                                                          \
    META_DESCRIPTION_GETTER(Type, ([](MetaClassDescription* d) {                                                  \
                                DescribeResourceStandIn(d, MetaTypeNameOf(MetaTypeTag<Type>{}), extension, flags, \
                                                        static_cast<int32_t>(sizeof(Type)));                      \
                            }))
