#pragma once

// The engine-wide values bound to preference keys: each takes its key's value through a key
// callback on the global preferences, so a change of the key takes effect at once. Readers take the
// values from here. Main thread only.

#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"

struct EnginePrefValues
{
    float volumeMaster = 1.0f;
    float volumeVoice = 1.0f;
    float volumeSound = 1.0f;
    float volumeMusic = 1.0f;
    float volumeAmbient = 1.0f;
    bool muteVoices = false;
    float mixMaster = 1.0f;
    float mixVoice = 1.0f;
    float mixSound = 1.0f;
    float mixMusic = 1.0f;
    float mixAmbient = 1.0f;
    bool mirrorNonSkeletalAnimations = false;
    bool simplifiedLocationInfoBlending = false;
    String languageDatabase;
    String language;
    bool dialogSystem2 = false;
    bool choreFilterIncludesNonskeleton = false;
    bool dialogDebugging = false;
    Handle<PropertySet> choicePresentation;
    bool useAgentMetatables = false;
    bool windowed = false;
    Vector2 windowSize;
    Vector2 fullscreenSize;
};

// The values as the key callbacks left them.
EnginePrefValues& GetEnginePrefValues();
// Back to the initial values (a restart, and tests).
void ResetEnginePrefValues();

// Binds a key callback on the set for every key of the table (the window keys when windowKeys is
// set, the others otherwise), in table order.
void BindEnginePrefKeys(PropertySet& prefs, bool windowKeys);
// Removes every callback of the table from the set.
void UnbindEnginePrefKeys(PropertySet& prefs);
// The number of rows (window keys included) and row i's key.
int32_t GetEnginePrefKeyCount();
const char* GetEnginePrefKey(int32_t row);
