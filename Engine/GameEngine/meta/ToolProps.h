#pragma once

// The tool-only properties slot of resources: whether a PropertySet of tool data follows in the
// stream. The engine never keeps that data: it is written as absent and skipped when read.

#include "meta/MetaFwd.h"

struct ToolProps
{
    bool mbHasProps = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ToolProps>)
{
    return "ToolProps";
}
template <>
MetaClassDescription* GetMetaClassDescription<ToolProps>();
