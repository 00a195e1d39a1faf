#pragma once

// How the animation layer's value types fill and apply computed values (the core value types are
// covered in meta/ComputedValue.h). Code that instantiates computed values of these types (the
// mixers and their registration) includes this header.

#include "animation/PhonemeKey.h"
#include "animation/Polar.h"
#include "meta/ComputedValue.h"
#include "sound/SoundEventName.h"

// A fresh polar value is all zero; adding nothing keeps the radius (1).
template <>
struct ComputedValueDefaults<Polar>
{
    static Polar Value() { return Polar{0.0f, 0.0f, 0.0f}; }
    static Polar Additive() { return Polar{1.0f, 0.0f, 0.0f}; }
};

// Component by component, the angles without wrapping.
template <>
struct ComputedValueApply<Polar> : ComputedValueLerpApply<Polar>
{
};

// A sound event name takes the other's event, keeping its own kind.
template <int N>
struct ComputedValueApply<SoundEventName<N>>
{
    static void Apply(SoundEventName<N>& target, const ComputedValue<SoundEventName<N>>& computed, float weight)
    {
        if (weight * computed.mContribution < 0.5f)
            return;
        target.mEventGuid = computed.mValue.mEventGuid;
        target.mEventDisplayName = computed.mValue.mEventDisplayName;
    }
};

// Nothing says how a phoneme key would blend into a target, so a computed one changes nothing.
template <>
struct ComputedValueApply<PhonemeKey>
{
    static void Apply(PhonemeKey&, const ComputedValue<PhonemeKey>&, float) {}
};
