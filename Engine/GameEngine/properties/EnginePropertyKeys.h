#pragma once

// The engine's property keys and the text constants that go with them. Every key is a process-wide
// Symbol built from its exact text before the engine starts (properties/EnginePropertyKeyList.inl
// lists them all), so any module names a key without building a symbol at run time:
//
//   set.GetKeyValue<float>(PropertyKeys::WalkAnimatorWalkSpeed, ...)
//
// The table of texts (GetEnginePropertyKeyRows) is the one place the texts are written.

#include <cstddef>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

// The code that uses a key (each key belongs to one group).
enum class EnginePropertyKeyGroup
{
    PropertySets,         // the property-set code itself (a preference)
    EngineSettings,       // engine and project settings of the application shell
    Platform,             // platform settings read from "platform.prop"
    ScriptHost,           // files the script manager runs
    Scenes,               // scenes and agents
    Camera,               // the camera module
    NavCam,               // the navigation camera module
    TriggerSelectable,    // the trigger and selectable modules
    WalkAnimator,         // the walk animator module
    WalkAnimatorMotion,   // what the walk animator writes as it moves an agent
    PathTo,               // the path-to module
    AnimationConstraints, // joint names of the procedural skeleton
    MeshRendering,        // the mesh rendering module
    EffectGroup,          // particle emitters and effect groups
    Sound,                // the sound modules
    Language,             // localisation
    LipSync,              // lip sync
    ActingProject,        // the project's acting and idle settings
    ActingResources,      // an acting resource's own property set
    Style,                // the style module
    Chores,               // chores
    NetworkServices,      // the web services
    LegacyDialogs,        // the legacy dialog code
    Unused,               // keys that have a constant but that no engine code reads or writes
};

struct EnginePropertyKeyRow
{
    const char* mpText;
    EnginePropertyKeyGroup mGroup;
    const Symbol* mpKey; // the constant built from the text
};

namespace PropertyKeys
{
#define PROPERTY_KEY(Identifier, Text, Group) extern const Symbol Identifier;
#include "properties/EnginePropertyKeyList.inl"
#undef PROPERTY_KEY
} // namespace PropertyKeys

// Every key constant in list order; count receives their number.
const EnginePropertyKeyRow* GetEnginePropertyKeyRows(size_t& count);

// The language codes whose per-language variants of the save-game texts ("Save Game Title",
// "Save Game Subtitle", "Save Game Description") the platform reads after the base key, in order.
inline constexpr const char* kSaveGameLanguageCodes[] = {
    "french", "italian",    "german",  "spanish", "japanese", "dutch", "chinese", "traditional_chinese",
    "korean", "portuguese", "russian", "polish",  "arabic",
};

// The per-language variant of a key: its checksum continued over a blank and the language code,
// the same key as the text "<base text> <code>".
Symbol PerLanguageKey(const Symbol& base, const char* pLanguageCode);

// Text constants built with the keys.
namespace PropertyTexts
{
extern const String RuntimeVisible; // "Runtime: Visible", also a key
extern const String Selectable;     // a bool key of the after-effect module (default false)
extern const String Chore;          // default texts of the scene and chore code
extern const String Chorecording;
extern const String BodyAccent; // words of the acting-command text parser
extern const String FaceAccent;
extern const String Intensity;
extern const String LookAt;
extern const String GroupVisible;          // "Group - Visible" (used by no engine code)
extern const String VarnholtServerCohort;  // used by no engine code
extern const String DefaultServiceAddress; // the web services' base address when "Varnholt API URL" is missing
} // namespace PropertyTexts

// Value constants built with the keys.
namespace PropertyConstants
{
inline constexpr Vector3 kUnitScale{1.0f, 1.0f, 1.0f};
// Half a turn about the Y axis, and a quarter turn each way about the X axis.
inline constexpr float kHalfSqrt2 = 0.70710678118654752f;
inline constexpr Quaternion kHalfTurnAboutY{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr Quaternion kQuarterTurnAboutX{kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2};
inline constexpr Quaternion kQuarterTurnBackAboutX{-kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2};
} // namespace PropertyConstants
