// What a Style slot plays when its keys change: the idle name resolved through the agent's keys,
// gated by "Style Idles On", then played by the style idle manager (newer system) or by a palette
// class status (older system: a resource directly, or a guide's class and group).

#include "address/ResourceAddressString.h"
#include "chore/ActingPaletteClass.h"
#include "chore/PaletteClassStatus.h"
#include "chore/Style.h"
#include "chore/StyleGuide.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleSwitches.h"
#include "core/diag/Diagnostics.h"
#include "dialog/DialogManager.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleLock.h"
#include "scene/agent/Agent.h"

namespace
{
const String kNoIdleName(" ");

// "Calm(Happy)" and "Calm (Happy)": the class "Calm" and the group "Happy". A name without both
// parentheses names the class alone (an empty group name).
void SplitClassAndGroup(String& name, String& group)
{
    group.clear();
    const size_t open = name.find('(');
    const size_t close = name.find(')');
    if (open == String::npos || close == String::npos)
        return;
    if (close > open)
        group = name.substr(open + 1, close - open - 1);
    group.ReplaceAll("(", "");
    group.ReplaceAll(")", "");
    name.RemoveDelimited("(", ")", false);
    name.Trim();
}
} // namespace

String Style::ResolveIdleName(const String& idleName) const
{
    PropertySet* props = AgentProps();
    const String* value = props != nullptr ? props->GetKeyValue<String>(Symbol(idleName.c_str())) : nullptr;
    const String& resolved = value != nullptr ? *value : idleName;
    return resolved.empty() ? kNoIdleName : resolved;
}

bool Style::IsSlotIdleAllowed(bool useNewStyleIdlesNow, const String& resolvedName) const
{
    PropertySet* props = AgentProps();
    const bool* on = props != nullptr ? props->GetKeyValue<bool>(PropertyKeys::StyleIdlesOn) : nullptr;
    const bool styleIdlesOn = on != nullptr && *on;
    return styleIdlesOn || (useNewStyleIdlesNow && resolvedName == kNoIdleName);
}

bool Style::PlaySlotIdle(int32_t slot, const String& guideName, const String& idleName, bool refresh)
{
    if (guideName.empty())
        return false;
    String resolved = ResolveIdleName(idleName);
    if (!IsSlotIdleAllowed(StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false), resolved))
        return false;
    if (UseNewStyleIdles())
    {
        StyleIdleTransitionsResInst* transitions = mIdleManager.GetTransitions(Symbol(guideName.c_str()));
        return mIdleManager.PlayStyleIdle(slot, resolved, mpAgent, -1.0f, transitions);
    }

    // The palette class statuses cover slots 1 to 4: a request for slot 5 makes nothing.
    if (slot > ActingPaletteClass::kStatusSlotKinds)
        return false;
    const String extension = resolved.Extension();
    MetaClassDescription* type = extension.empty() ? nullptr : FindMetaClassDescriptionByExtension(extension.c_str());
    if (type != nullptr && (type == GetMetaClassDescription<Chore>() || type == GetMetaClassDescription<Animation>()))
    {
        AnimOrChore resource;
        resource.SetFromAddressString(ResourceAddressString(resolved));
        ActingPaletteClass::SetStatusResource(slot, mpAgent, resource, refresh, DialogManager::Get().GetActiveMainID());
        return true;
    }

    String guideFile = guideName;
    guideFile.SetExtension(GetMetaClassDescription<StyleGuide>()->mpExt);
    const HandleLock<StyleGuide> hGuide{Handle<StyleGuide>(ResourceAddress(guideFile))};
    StyleGuide* guide = hGuide.GetObject();
    if (guide == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "Style", "Style guide %s cannot be loaded\n", guideFile.c_str());
        return false;
    }
    String group;
    SplitClassAndGroup(resolved, group);
    ActingPaletteClass* paletteClass = guide->FindPaletteClass(resolved);
    int32_t groupID = UID::kInvalidUniqueID;
    if (paletteClass != nullptr && !group.empty())
    {
        if (const ActingPaletteGroup* found = paletteClass->FindGroupByName(group))
            groupID = found->miUniqueID;
        else
            EngineLog(LogLevel::Ordinary, "Style", "Palette group %s not found\n", group.c_str());
    }
    ActingPaletteClass::SetStatusPaletteClass(slot, mpAgent, hGuide, paletteClass, refresh, groupID,
                                              DialogManager::Get().GetActiveMainID());
    return true;
}

void Style::OnStyleIdleSettingChanged()
{
    PropertySet* props = AgentProps();
    if (props == nullptr)
        return;
    for (int32_t slot = 1; slot <= kSlots; ++slot)
    {
        if (!IsStyleSlotPersistent(slot))
            continue;
        const String* idle = props->GetKeyValue<String>(*kStyleSlotKeys[2 * (slot - 1)]);
        const String guide = mGuideNames[slot - 1];
        PlaySlotIdle(slot, guide, idle != nullptr ? *idle : String(), true);
    }
}

void Style::StopSlotIdle(int32_t slot)
{
    if (StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false))
    {
        if (mpAgent != nullptr)
        {
            const String guide = mGuideNames[slot - 1];
            PlaySlotIdle(slot, guide, kNoIdleName, true);
        }
        return;
    }
    ActingPaletteClass::SetStatusPaletteClass(slot, mpAgent, Handle<StyleGuide>(), nullptr, true, -1, -1);
}
