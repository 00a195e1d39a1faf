#pragma once

// StyleGuideMapper (resource extension "sgm"): replaces style guides project-wide. The preference
// "Style Guide Override Map" names the map in force; GetStyleGuideOverride answers a guide's
// replacement or the empty handle. Keys are ordered by their resource names; main thread only.

#include <functional>

#include "chore/StyleGuide.h"
#include "containers/Map.h"
#include "resources/Handle.h"

class StyleGuideMapper
{
public:
    Map<Handle<StyleGuide>, Handle<StyleGuide>, std::less<Handle<StyleGuide>>> mStyleGuideMap;
};

// The replacement of the guide under the map in force; empty without preferences, key or map, and
// for a guide the map does not list. The lookup runs in full on every call.
Handle<StyleGuide> GetStyleGuideOverride(const Handle<StyleGuide>& hGuide);

// The preference key naming the map in force.
inline constexpr const char* kStyleGuideOverrideMapKey = "Style Guide Override Map";

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleGuideMapper>)
{
    return "StyleGuideMapper";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleGuideMapper>();
