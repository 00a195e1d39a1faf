#pragma once

// The resource groups a chore resource names ("Resource Groups"): a weight per group name.

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

struct ResourceGroups
{
    Map<String, float> mGroups;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceGroups>)
{
    return "ResourceGroups";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourceGroups>();
