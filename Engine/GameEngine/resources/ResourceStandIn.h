#pragma once

// Resource types whose subsystems are not built yet still need a description, so that handles,
// animated values and addresses can name them: a stand-in gives the type's stored name (from its
// own MetaTypeNameOf), its file extension and its class flags, and nothing else. With no members,
// no operations and no object functions, nothing of the type is ever created or loaded; the
// subsystem's full description takes the stand-in's place when it lands.
//
// One line per type, in the folder of the subsystem that owns it:
//
//   RESOURCE_STAND_IN_GETTER(D3DMesh, "d3dmesh", MetaClassDescription::eFlag_RenderResource)

#include <cstdint>

#include "meta/MetaDescriptionTables.h"

// Fills a stand-in description; `pExtension` is null for a type that has no files of its own.
inline void DescribeResourceStandIn(MetaClassDescription* d, const char* pName, const char* pExtension, uint32_t flags,
                                    int32_t size)
{
    BeginDescription(d, pName, flags, size, nullptr);
    d->mpExt = pExtension;
}

// Defines GetMetaClassDescription<Type>() as a stand-in description.
#define RESOURCE_STAND_IN_GETTER(Type, extension, flags)                                           \
    META_DESCRIPTION_GETTER(Type, ([](MetaClassDescription* d) {                                   \
                                DescribeResourceStandIn(d, MetaTypeNameOf(MetaTypeTag<Type>{}), extension, \
                                                        flags, static_cast<int32_t>(sizeof(Type))); \
                            }))
