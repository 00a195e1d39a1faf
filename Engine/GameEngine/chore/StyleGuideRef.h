#pragma once

// StyleGuideRef: one palette class of one style guide, named from outside the guide by the class's
// id (so renaming or reordering classes keeps it). Resolving follows the project's override map
// once: a reference to a replaced guide moves to the class of the same name (or the default class
// for the default class) of the replacing guide. Main thread only.

#include <cstdint>

#include "chore/StyleGuide.h"
#include "containers/DArray.h"

class StyleGuideRef
{
public:
    StyleGuideRef() = default;
    StyleGuideRef(const StyleGuideRef& other) = default;
    StyleGuideRef& operator=(const StyleGuideRef& other) = default;

    // The guide, and its default class (or none).
    void SetStyleGuide(const Handle<StyleGuide>& hGuide);
    // An id the loaded guide does not know becomes -1 (with a console line naming the guide).
    void SetPaletteClassUID(int32_t id);
    void SetPaletteClassGroupUID(int32_t id);
    ActingPaletteClass* GetPaletteClass() const;
    bool HasPaletteClass() const { return GetPaletteClass() != nullptr; }
    void ResolvePaletteClass();
    StyleGuideRef& Resolve()
    {
        ResolvePaletteClass();
        return *this;
    }

    Handle<StyleGuide> mhStyleGuide;
    int32_t mPaletteClassUID = -1;
    int32_t mPaletteClassGroupUID = -1;
    bool mOverridden = false;
    int32_t mPaletteClassIndex = -1;
    DArray<bool> mPalettesUsed;
};

// The guide of the handle after a load on demand, or null.
StyleGuide* LoadedStyleGuide(const Handle<StyleGuide>& hGuide);

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleGuideRef>)
{
    return "StyleGuideRef";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleGuideRef>();
