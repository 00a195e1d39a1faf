#pragma once

// StyleIdleTransitionsRes: the resource ("trans") that a chore places on one of its agents to steer
// how one style idle slot of that agent changes from idle to idle. The chore carries keyframed
// control values named by the guide name, ":" and one of the words "Incoming Contribution",
// "Outgoing Contribution", "Transition", "Owning Agent" and "Style Guide Type"; when the chore plays,
// the resource attaches a StyleIdleTransitionsResInst (chore/StyleIdleTransitionsResInst.h) to its
// resource controller. A stored resource holds the guide name alone.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class AttachToControllerInfo;
class ResourceConcreteLocation;

class StyleIdleTransitionsRes
{
public:
    StyleIdleTransitionsRes() = default;
    StyleIdleTransitionsRes(const StyleIdleTransitionsRes&) = default;
    StyleIdleTransitionsRes& operator=(const StyleIdleTransitionsRes&) = default;
    virtual ~StyleIdleTransitionsRes() = default;

    // Attaches (or sets up again) the instance of the record's resource controller; false, with a
    // console line, when the chore agent instance has no agent.
    bool AttachToController(AttachToControllerInfo& record);
    // "Style Idle Base Transition Time" of the global preferences, 0.5 when missing.
    static float GetLength();

    // Writes "module_style_idle_transitions.prop": the five words as plain keys with their defaults.
    static bool RegisterStyleIdleTransitionsModule(const Ptr<ResourceConcreteLocation>& location);

    String mGuideName;
    String mOwningAgent; // declared, never read
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleIdleTransitionsRes>)
{
    return "StyleIdleTransitionsRes";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleIdleTransitionsRes>();
