#pragma once

// Style: the agent module that keeps a character idling between and during chores. Every agent
// with "module_style.prop" among its parents gets one at set-up, as object data of its root node
// (type Style, empty name). It keeps five style idle slots, each steered by an idle key ("Style
// Idle", "Style Idle2" .. "Style Idle5") and a guide key ("Style Guide" .. "Style Guide5") of the
// agent; "Style Idles On" switches style idles on and off, and "Style Base Idle" plays underneath
// while they are on. A chore that carries a keyframed string value named like a slot key drives it
// while it plays: the animation manager hands such values (value flag 0x1000) to the agent's Style,
// which records the chore's controller as the key's owner and undoes the slot when it goes. A
// slot's idle plays through the agent's style idle manager (the newer system, "Use New Style
// Idles") or through the palette class statuses (the older one). The module's process-wide switches
// are in chore/StyleSwitches.h.
//
// Main thread only.

#include <cstdint>

#include "chore/StyleIdleManager.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class Agent;
class AnimationValueInterfaceBase;
class PlaybackController;
class PropertySet;
class ResourceConcreteLocation;

class Style
{
public:
    static constexpr int32_t kSlots = 5;
    static constexpr int32_t kBaseIdlePriority = -999;
    static constexpr float kBaseIdleFadeInTime = 0.5f;
    static constexpr float kBaseIdleFadeOutTime = 1.5f;

    Style();
    // Shares the controllers (one more reference each) and copies the guide names; the copy's
    // manager belongs to the copy.
    Style(const Style& other);
    Style& operator=(const Style&) = delete;
    // Releases the slots' controllers, unhooks the key callbacks and drops the idle props keys.
    ~Style();

    // Writes "module_style.prop" (the slots' idle and guide keys, the base idle, the user idles and
    // the idle property sets, with their empty defaults) into the location, merged into a file
    // already there. False when nothing could be written.
    static bool CreateModuleProps(const Ptr<ResourceConcreteLocation>& location);
    // The property file of a guide's idles: "Guides/Calm.style" gives "Calm-IDLES.prop".
    static String GetIdlesPropName(const String& guideName);

    // The module's set-up step: a Style for an agent whose property set has the module's set among
    // its parents, with its key callbacks hooked and run once.
    static void OnSetupAgent(Agent* pAgent);
    static Style* FindForAgent(const Agent* pAgent);

    void SetAgent(Agent* pAgent) { mpAgent = pAgent; }
    Agent* GetAgent() const { return mpAgent; }

    // A chore's value named like a slot key: the controller becomes the key's owner. False (with a
    // console line) when the key already has one.
    bool AddAnimationValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    // The controller's values leave the agent: every slot key it owned is released.
    void RemoveController(PlaybackController* controller);

    // Slot n (1 to 5): resolves and plays the idle through the manager or the palette statuses.
    bool PlaySlotIdle(int32_t slot, const String& guideName, const String& idleName, bool refresh);
    // One indirection through the agent's string keys; an empty result is " ".
    String ResolveIdleName(const String& idleName) const;
    bool IsSlotIdleAllowed(bool useNewStyleIdlesNow, const String& resolvedName) const;
    void OnStyleIdleSettingChanged();
    void StopSlotIdle(int32_t slot);
    void StartBaseIdle();
    void StopBaseIdle();
    void ReleaseLegacyController(PlaybackController* controller);

    // Key callbacks.
    void OnStyleIdlesOnChanged(bool on);
    void OnIdle1Changed(const String& value) { OnIdleChanged(1, value); }
    void OnIdle2Changed(const String& value) { OnIdleChanged(2, value); }
    void OnIdle3Changed(const String& value) { OnIdleChanged(3, value); }
    void OnIdle4Changed(const String& value) { OnIdleChanged(4, value); }
    void OnIdle5Changed(const String& value) { OnIdleChanged(5, value); }
    void OnGuide1Changed(const String& value) { OnGuideChanged(1, value); }
    void OnGuide2Changed(const String& value) { OnGuideChanged(2, value); }
    void OnGuide3Changed(const String& value) { OnGuideChanged(3, value); }
    void OnGuide4Changed(const String& value) { OnGuideChanged(4, value); }
    void OnGuide5Changed(const String& value) { OnGuideChanged(5, value); }
    void OnUserIdleChanged(const String&) { OnStyleIdleSettingChanged(); }

    const String& GetGuideName(int32_t slot) const { return mGuideNames[slot - 1]; }
    PlaybackController* GetIdleController(int32_t slot) const { return mpIdleControllers[slot - 1].Get(); }
    PlaybackController* GetGuideController(int32_t slot) const { return mpGuideControllers[slot - 1].Get(); }
    PlaybackController* GetBaseIdleController() const { return mpBaseIdleController.Get(); }
    StyleIdleManager& GetIdleManager() { return mIdleManager; }

private:
    using KeyCallback = void (Style::*)(const String&);
    static const KeyCallback kIdleCallbacks[kSlots];
    static const KeyCallback kGuideCallbacks[kSlots];

    void OnIdleChanged(int32_t slot, const String& value);
    void OnGuideChanged(int32_t slot, const String& value);
    PropertySet* AgentProps() const;
    void HookKey(const Symbol& key, KeyCallback callback);
    void UnhookKey(const Symbol& key, KeyCallback callback);
    // Writes the value into the key, found or made in the agent's own set.
    void WriteSlotKey(const Symbol& key, const String& value);

    Agent* mpAgent = nullptr;
    Ptr<PlaybackController> mpBaseIdleController;
    String mGuideNames[kSlots];
    Ptr<PlaybackController> mpIdleControllers[kSlots];
    Ptr<PlaybackController> mpGuideControllers[kSlots];
    StyleIdleManager mIdleManager;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Style>)
{
    return "Style";
}
template <>
MetaClassDescription* GetMetaClassDescription<Style>();
