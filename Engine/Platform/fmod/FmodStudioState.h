#pragma once

// The records behind the Studio handles, shared by the Studio calls and the event instances.

#include "fmod/FmodBankLoader.h"
#include "fmod/FmodBankManifest.h"
#include "fmod/FmodObjects.h"
#include "fmod/FmodStudio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fmodstandin
{

inline constexpr int32_t kStudioListenerCount = 8;

struct StudioSystemState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::StudioSystem;
    StudioSystemState() : Object(kKind) {}

    FMOD::System* lowLevel = nullptr;
    bool initialized = false;
    std::vector<void*> banks;
    // Buses and event descriptions by GUID text, while some loaded bank lists them.
    std::map<std::string, void*> buses;
    std::map<std::string, void*> events;
    FMOD_3D_ATTRIBUTES listeners[kStudioListenerCount];
    int64_t updates = 0;
    // Event instances not yet destroyed, in the order they were created.
    std::vector<void*> instances;
    BankLoader loader;
};

struct BankState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::Bank;
    BankState() : Object(kKind) {}

    void* studio = nullptr;
    std::string fileName;
    std::vector<void*> events;
    std::vector<void*> buses;
    // The bank's embedded waves by key, the bytes of an audio file each.
    std::map<std::string, std::shared_ptr<const std::string>> waves;
};

struct StudioBusState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::StudioBus;
    StudioBusState() : Object(kKind) {}

    void* studio = nullptr;
    FMOD_GUID guid;
    std::string path;
    int32_t bankCount = 0; // loaded banks that list it
    float fader = 1.0f;
    bool paused = false;
    bool mute = false;
    int32_t lockCount = 0;
    FMOD::ChannelGroup* group = nullptr;
};

struct EventDescriptionState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::EventDescription;
    EventDescriptionState() : Object(kKind) {}

    void* studio = nullptr;
    FMOD_GUID guid;
    std::string path;
    int32_t lengthMs = 0;
    int32_t bankCount = 0;
    // What the manifest says of the event (one-shot, 3D, cue, parameters, user properties, what it
    // plays); the last bank loaded that lists it decides.
    BankManifestEntry attributes;
    // The bytes of the embedded wave the event plays; null when it plays none (or its bank lacks it).
    std::shared_ptr<const std::string> wave;
    // Sample data: the loads asked (loadSampleData, and an instance playing it) and the wave's
    // sound while there is one; a creation that failed leaves the error state until unloaded.
    int32_t sampleLoads = 0;
    void* sampleSound = nullptr;
    bool sampleFailed = false;
};

// Event instances (fmod/FmodEventInstance.cpp). Callers hold ObjectLock().
// Destroys the instances of one event description, or of every description when it is null (the
// bank or the system goes): their channels stop, their groups and parameters are released.
void DestroyEventInstances(StudioSystemState& studio, const void* description);
// Brings every instance's playback state up to date (a channel that ended stops its instance) and
// destroys the released instances that stopped.
void SettleEventInstances(StudioSystemState& studio);
// Sample data (fmod/FmodSampleData.cpp). Callers hold ObjectLock().
// Drops the description's sample data sound (its bank goes).
void ReleaseSampleData(EventDescriptionState& event);
// The loaded sample data's sound, with one more load counted for the caller to give back; null
// while it is not loaded.
void* TakeLoadedSample(EventDescriptionState& event);
// Undoes one load; the last one releases the sound. False when nothing was loaded.
bool GiveBackSample(EventDescriptionState& event);

} // namespace fmodstandin
