#pragma once

// Helpers of the property set tests: sets that own anonymous records, and parent links by handle.

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"

// Adds `parent` as the last parent of `child` the way engine code does.
inline bool LinkParent(PropertySet& child, PropertySet& parent)
{
    return child.AddParent(parent.GetHandle(), false, true, false, false);
}

inline const int* IntValue(PropertySet& set, const char* key)
{
    return set.GetKeyValue<int>(Symbol(key));
}
