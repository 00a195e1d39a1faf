#pragma once

// Style: the agent module that keeps a character idling between and during chores ("module_style.prop"
// among an agent's parents). Built so far: the module's property file and the name of a guide's
// idles file; the per-agent module object (its slots, key callbacks and base idle) is still to
// come. The module's process-wide switches are in chore/StyleSwitches.h.

#include "core/object/Ptr.h"
#include "core/text/String.h"

class ResourceConcreteLocation;

class Style
{
public:
    // Writes "module_style.prop" (the slots' idle and guide keys, the base idle, the user idles and
    // the idle property sets, with their empty defaults) into the location, merged into a file
    // already there. False when nothing could be written.
    static bool CreateModuleProps(const Ptr<ResourceConcreteLocation>& location);
    // The property file of a guide's idles: "Guides/Calm.style" gives "Calm-IDLES.prop".
    static String GetIdlesPropName(const String& guideName);
};
