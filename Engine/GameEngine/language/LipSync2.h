#pragma once

// The project settings of the second-generation lip sync and of the line buffers
// ("project_lipsync2.prop"): process-wide copies of five keys, kept current by key callbacks on the
// global preferences and read through these static accessors (no LipSync2 object is needed).
// Main thread only.

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

class LipSync2
{
public:
    static bool IsLipSync2Enabled();
    static bool AreLineBuffersEnabled();
    static float GetLineBufferTimeA();
    static float GetLineBufferTimeB();
    // The start and end buffers when both lip sync 2 and line buffers are on, else 0.
    static float GetEffectiveLineBufferTimeA();
    static float GetEffectiveLineBufferTimeB();

    // One callback per key on the global preferences (none without preferences), in key order.
    static void InstallProjectCallbacks();
    static void RemoveProjectCallbacks();
    // The caches return to their values before the first callback.
    static void ResetProjectSettings();
};

// Writes the five keys with their defaults as "project_lipsync2.prop" into the location (merged
// into an existing file, which is saved only when a key was added or changed).
bool RegisterLipSync2ProjectProps(const Ptr<ResourceConcreteLocation>& location);
