#pragma once

// The acting layer's default property files: the transition map module file (every agent's
// "Transition Map- Map") and the animation groups' colours and priorities, which go into the
// project's primitives folder.

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

namespace ActingPrimitives
{
// The folder location the animation groups' file goes into.
inline constexpr const char* kPrimitivesLocationName = "<Project>/Properties/Primitives/";

// Writes "module_transition_map.prop" into the location and "anim_group_properties.prop" into the
// primitives folder (skipped with a console line when there is no such location), each merged into
// a file already there.
void CreateProjectProps(const Ptr<ResourceConcreteLocation>& location);
} // namespace ActingPrimitives
