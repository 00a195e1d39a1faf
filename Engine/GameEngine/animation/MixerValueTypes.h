#pragma once

// What the mixing layer adds to the descriptions of the value types: CreateAnimMixer makes the
// type's mixer, CreateComputedValue a computed value of it, and Interpolate (on the eight basic
// types) moves a value toward another. Code that holds only an animated value reaches them through the value's
// GetValueClassDescription and never names the type.

#include <cstdint>

#include "meta/MetaFwd.h"

class AnimationMixerBase;

// The request of CreateAnimMixer: only mode 0 makes a mixer.
struct CreateAnimMixerParams
{
    int32_t mMode = 0;
    AnimationMixerBase* mpResult = nullptr;
};

// The request of Interpolate: the value moves toward *mpOther by t.
struct InterpolateParams
{
    float mT = 0.0f;
    const void* mpOther = nullptr;
};

// A new empty mixer of the type, or null when the type has none (or memory ran out).
AnimationMixerBase* CreateAnimationMixer(MetaClassDescription* pValueType, int32_t mode = 0);

// The start-up registrars (the first registration of an id wins; running one twice adds nothing).
void RegisterCreateAnimMixerOperations();
void RegisterMixerOp12();
void RegisterMixerTypeOps();

// Hands the three registrars to the master type registration at their places among the operation
// registrars.
void ContributeMixerMetaTypes();

// The ways in from lower layers: controllers mark their mixers dirty, script enumerations get a
// mixer and a computed value. Installed with the layer's types, removed at its stop.
void InstallMixerHooks();
void RemoveMixerHooks();
