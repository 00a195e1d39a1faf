#include "chore/ActingProjectProps.h"

#include "address/ResourceConcreteLocation.h"
#include "chore/StyleGuide.h"
#include "core/math/TRange.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
bool gbAnimatedLookatsActive = false;
bool gbDebugLookatDataShown = false;

void SetAnimatedLookatsActive(bool on)
{
    gbAnimatedLookatsActive = on;
}

void SetDebugLookatDataShown(bool on)
{
    gbDebugLookatDataShown = on;
}
} // namespace

bool AreAnimatedLookatsActive()
{
    return gbAnimatedLookatsActive;
}

bool IsDebugLookatDataShown()
{
    return gbDebugLookatDataShown;
}

bool StyleGuide::CreateProjectProps(const Ptr<ResourceConcreteLocation>& location)
{
    namespace K = PropertyKeys;
    const TRange<float> unitRange{1.0f, 1.0f};
    PropertySet set;
    set.SetKeyValue(K::ProceduralLookAtBasePriority, int32_t(0));
    set.SetKeyValue(K::ProceduralLookPriorityIncrement, int32_t(10));
    set.SetKeyValue(K::ProceduralLookAtFadeTime, 0.3f);
    set.SetKeyValue(K::AutoActedAnimationFadeTimeDefault, 0.25f);
    set.SetKeyValue(K::ProceduralLookAtStrength, 1.0f);
    set.SetKeyValue(K::AutoActedAnimationPreDelayDefault, 0.0f);
    set.SetKeyValue(K::AutoActedAnimationPostDelayDefault, 0.0f);
    set.SetKeyValue(K::AutoActedAnimationPriorityDefault, int32_t(30));
    set.SetKeyValue(K::AutoActedAnimationScaleRangeDefault, unitRange);
    set.SetKeyValue(K::AutoActedContributionScaleRangeDefault, unitRange);
    set.SetKeyValue(K::ActingCommandPauseDefaultLength, 2.0f);
    set.SetKeyValue(K::DefaultMinDelayForFirstTalkingGesture, 0.0f);
    set.SetKeyValue(K::DefaultMaxDelayForFirstTalkingGesture, 1.0f);
    set.SetKeyValue(K::DefaultMinDelayForFirstListeningGesture, 0.0f);
    set.SetKeyValue(K::DefaultMaxDelayForFirstListeningGesture, 1.0f);
    set.SetKeyValue(K::DefaultMinDelayForFirstAlwaysGesture, 0.0f);
    set.SetKeyValue(K::DefaultMaxDelayForFirstAlwaysGesture, 1.0f);
    set.SetKeyValue(K::ValidateEmbeddedCommandsOnEntry, true);
    set.SetKeyValue(K::StyleIdleTransitionTime, 0.5f);
    set.SetKeyValue(K::StyleIdleTransitionInTimeOverride, -1.0f);
    set.SetKeyValue(K::StyleIdleTransitionOutTimeOverride, -1.0f);
    set.SetKeyValue(K::StyleBaseIdleTransitionTime, 0.5f);
    set.SetKeyValue(K::TalkingIdleTransitionTime, 0.1f);
    set.SetKeyValue(K::ValidateVoiceBeforeAutoActing, true);
    set.SetKeyValue(K::StyleGuidePreviewAgent, String());
    set.SetKeyValue(K::StyleGuidePreviewLipSync, String());
    set.SetKeyValue(K::UseNewAutoActing, false);
    set.SetKeyValue(K::DisplayDebugLookatData, false);
    set.SetKeyValue(K::SetDefaultIntensity, false);
    set.SetKeyValue(K::SetDefaultAccentTags, false);
    set.SetKeyValue(K::FixPopInAdditiveIdleTransitions, false);
    set.SetKeyValue(K::LegacyChoreCameraLayers, true);
    set.SetKeyValue(K::ProjectGeneratesProceduralLookAtTargets, false);
    set.SetKeyValue(K::NoMoverDataInIdles, false);
    set.SetKeyValue(K::AnimatedLookatsActive, false);
    set.SetKeyValue(K::LegacyEnableTargetedBlockingOnAttachments, true);
    set.SetKeyValue(K::ProjectUseNewStyleIdles, true);
    set.SetKeyValue(K::StyleIdleBaseTransitionTime, 0.5f);
    return WritePropertySetToLocation(location, String(kActingProjectPropsName), set);
}

void StyleGuide::RegisterPreviewCallbacks()
{
    Handle<PropertySet> hPrefs = GetGlobalPrefs();
    PropertySet* prefs = hPrefs.GetObject();
    if (prefs == nullptr)
        return;
    prefs->AddKeyCallback(PropertyKeys::AnimatedLookatsActive, new FunctionImpl<bool>(&SetAnimatedLookatsActive));
    prefs->AddKeyCallback(PropertyKeys::DisplayDebugLookatData, new FunctionImpl<bool>(&SetDebugLookatDataShown));
    // Only the callbacks bound to no object: the flags take the current values.
    const Set<const void*> unbound{nullptr};
    prefs->CallAllCallbacksOfFunction(unbound);
}

void StyleGuide::UnregisterPreviewCallbacks()
{
    Handle<PropertySet> hPrefs = GetGlobalPrefs();
    PropertySet* prefs = hPrefs.GetObject();
    if (prefs == nullptr)
        return;
    prefs->RemoveKeyCallback(PropertyKeys::AnimatedLookatsActive, &SetAnimatedLookatsActive);
    prefs->RemoveKeyCallback(PropertyKeys::DisplayDebugLookatData, &SetDebugLookatDataShown);
}
