#pragma once

// The names through which chore data talks to the rest of the engine: resource property keys,
// control value names and the chore-wide audio values of the chore's own agent. Process-wide
// Symbols built before the engine starts; "Chore Clip Filter All" is the one String.

#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace ChoreKeys
{
// Resource property keys.
extern const Symbol kEnabledRule;                // Rule
extern const Symbol kClipResourceFilter;         // PerAgentClipResourceFilter
extern const Symbol kTargetedBlockingAgentNames; // KeyframedValue<uint64>
extern const Symbol kAgentNameRemap;             // Map<String,String>
// The map key (and resource Symbol) that asks a clip filter for exclusive mode.
extern const String kClipFilterAll;
extern const Symbol kClipFilterAllSymbol;

// Control value names.
extern const Symbol kTime;
extern const Symbol kContribution;
extern const Symbol kAdditive;
extern const Symbol kVoiceTime;
extern const Symbol kVoiceContribution;
// Names of an agent's mover tracks: its absolute transform (mixed as "relativeNode" where a
// resource asks for it) and its path distance.
extern const Symbol kAbsoluteNode;
extern const Symbol kRelativeNode;
extern const Symbol kPathDistanceNode;

// Chore-wide audio values: general, language lines, sound effects.
extern const Symbol kVolume, kLanguageVolume, kSfxVolume;
extern const Symbol kPitch, kLanguagePitch, kSfxPitch;
extern const Symbol kReverbWetLevel, kLanguageReverbWetLevel, kSfxReverbWetLevel;
extern const Symbol kLowPassCutoff, kLanguageLowPassCutoff, kSfxLowPassCutoff;
extern const Symbol kHighPassCutoff, kLanguageHighPassCutoff, kSfxHighPassCutoff;
} // namespace ChoreKeys

// Kind bytes of the default control values.
inline constexpr uint32_t kChoreTimeValueKind = 1;
inline constexpr uint32_t kChoreContributionValueKind = 2;
// The flag bit every control value made by a chore resource carries.
inline constexpr uint32_t kChoreControlValueFlag = 0x100000;
