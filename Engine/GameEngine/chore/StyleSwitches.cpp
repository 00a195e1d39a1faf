#include "chore/StyleSwitches.h"

#include "chore/ActingPalette.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"

const Symbol* const kStyleSlotKeys[kStyleSlotKeyCount] = {
    &PropertyKeys::StyleIdle,  &PropertyKeys::StyleGuide,  &PropertyKeys::StyleIdle2, &PropertyKeys::StyleGuide2,
    &PropertyKeys::StyleIdle3, &PropertyKeys::StyleGuide3, &PropertyKeys::StyleIdle4, &PropertyKeys::StyleGuide4,
    &PropertyKeys::StyleIdle5, &PropertyKeys::StyleGuide5,
};

namespace
{
struct StyleSwitchState
{
    bool mbUseNewStyleIdles = false;
    bool mbManualControl = false;
    bool mbSlotPersistent[kStyleIdleSlots] = {};
};

StyleSwitchState& StyleSwitchesState()
{
    static StyleSwitchState sState;
    return sState;
}
} // namespace

void ReadUseNewStyleIdles()
{
    PropertySet* prefs = LoadedGlobalPrefs();
    if (prefs == nullptr)
        return;
    if (const bool* value = prefs->GetKeyValue<bool>(PropertyKeys::UseNewStyleIdles))
        StyleSwitchesState().mbUseNewStyleIdles = *value;
}

bool UseNewStyleIdles()
{
    return StyleSwitchesState().mbUseNewStyleIdles;
}

void SetUseNewStyleIdles(bool on)
{
    StyleSwitchesState().mbUseNewStyleIdles = on;
}

bool IsStyleManualControl()
{
    return StyleSwitchesState().mbManualControl;
}

void SetStyleManualControl(bool on)
{
    StyleSwitchesState().mbManualControl = on;
    if (on)
        SetStyleIdleSlotEnabled(true, -1);
}

void SetStyleIdleSlotEnabled(bool on, int32_t slotIndex)
{
    StyleSwitchState& state = StyleSwitchesState();
    if (slotIndex < 0)
    {
        for (bool& persistent : state.mbSlotPersistent)
            persistent = on;
        return;
    }
    if (slotIndex < kStyleIdleSlots)
        state.mbSlotPersistent[slotIndex] = on;
}

bool IsStyleSlotPersistent(int32_t slot)
{
    return slot >= 1 && slot <= kStyleIdleSlots && StyleSwitchesState().mbSlotPersistent[slot - 1];
}

void SetStyleIdlesOnKey(PropertySet* pProps, bool on)
{
    if (pProps == nullptr || IsStyleManualControl())
        return;
    if (PropertySet::KeyInfo* info = pProps->FindKeyInfo(PropertyKeys::StyleIdlesOn, PropertySet::eFind_Create))
        info->SetValue(pProps, &on, GetMetaClassDescription<bool>());
}
