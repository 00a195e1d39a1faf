#pragma once

// The Studio half of the FMOD stand-in. Banks load only through the low-level system's file hooks,
// on a loader thread of the Studio system's own; a bank in the manifest format of
// fmod/FmodBankManifest.h brings its events, snapshots and buses, any other bank loads empty. A
// Studio bus exists while some loaded bank lists it; locking it gives it a channel group in the
// group of the bus above it by path, the master bus "bus:/" above every other (fmod/FmodStudioBusTree.h). Handles are
// invalid once their object is released or its bank unloaded.

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodTypes.h"

// An event's user property by name; the name and a string value stay valid while the event
// description does.
inline constexpr int32_t FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER = 0;
inline constexpr int32_t FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN = 1;
inline constexpr int32_t FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT = 2;
inline constexpr int32_t FMOD_STUDIO_USER_PROPERTY_TYPE_STRING = 3;
struct FMOD_STUDIO_USER_PROPERTY
{
    const char* name = nullptr;
    int32_t type = FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER;
    union
    {
        int32_t intvalue;
        int32_t boolvalue;
        float floatvalue;
        const char* stringvalue;
    };
};

// Loading states of a bank and of an event's sample data; 3 is loaded.
inline constexpr int32_t FMOD_STUDIO_LOADING_STATE_LOADING = 2;
inline constexpr int32_t FMOD_STUDIO_LOADING_STATE_ERROR = 4;

// Where an embedded wave is (Studio::System::getSoundInfo): an audio file in memory, opened with
// createSound(name_or_data, mode, &exinfo); the whole file is the sound (no subsound index).
struct FMOD_STUDIO_SOUND_INFO
{
    const char* name_or_data = nullptr;
    FMOD_MODE mode = FMOD_DEFAULT;
    FMOD_CREATESOUNDEXINFO exinfo;
    int32_t subsoundindex = -1;
};

namespace FMOD
{
namespace Studio
{

class Bank;
class Bus;
class EventDescription;
class EventInstance;

class EventDescription
{
public:
    bool isValid();
    FMOD_RESULT getID(FMOD_GUID* id);
    // Milliseconds.
    FMOD_RESULT getLength(int32_t* length);
    FMOD_RESULT getPath(char* path, int32_t size, int32_t* retrieved);
    FMOD_RESULT isOneshot(bool* oneshot);
    FMOD_RESULT is3D(bool* is3D);
    FMOD_RESULT hasCue(bool* cue);
    // FMOD_ERR_EVENT_NOTFOUND when the event has no property of that name.
    FMOD_RESULT getUserProperty(const char* name, FMOD_STUDIO_USER_PROPERTY* property);
    FMOD_RESULT getParameterCount(int32_t* count);
    // The name stays valid while the description does; FMOD_ERR_INVALID_PARAM outside the count.
    FMOD_RESULT getParameterByIndex(int32_t index, FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter);
    // A new instance (fmod/FmodEventInstance.h), stopped, with a channel group of its own.
    FMOD_RESULT createInstance(EventInstance** instance);
    // Sample data: the event's embedded wave decoded on the loader thread. Loads are counted; the
    // state goes loading (2), then loaded (3) or error (4), and back to unloaded (0) when the last
    // load is undone. An event that plays no wave is loaded at once. Unloading what was not loaded
    // is FMOD_ERR_STUDIO_NOT_LOADED.
    FMOD_RESULT loadSampleData();
    FMOD_RESULT unloadSampleData();
    FMOD_RESULT getSampleLoadingState(int32_t* state);

    EventDescription() = delete;
};

class Bus
{
public:
    bool isValid();
    FMOD_RESULT getID(FMOD_GUID* id);
    FMOD_RESULT setFaderLevel(float level);
    FMOD_RESULT getFaderLevel(float* level);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    // FMOD_ERR_STUDIO_NOT_LOADED while the bus is not locked.
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    FMOD_RESULT lockChannelGroup();
    FMOD_RESULT unlockChannelGroup();

    Bus() = delete;
};

class Bank
{
public:
    bool isValid();
    FMOD_RESULT getLoadingState(int32_t* state);
    FMOD_RESULT getEventCount(int32_t* count);
    FMOD_RESULT getEventList(EventDescription** array, int32_t capacity, int32_t* count);
    FMOD_RESULT getBusCount(int32_t* count);
    FMOD_RESULT getBusList(Bus** array, int32_t capacity, int32_t* count);
    FMOD_RESULT unload();

    Bank() = delete;
};

class System
{
public:
    // Refused with FMOD_ERR_HEADER_MISMATCH for another header version.
    static FMOD_RESULT create(System** system, uint32_t headerVersion = FMOD_VERSION);

    bool isValid();
    // Opens the output device (a failure leaves the system running without one) and starts the
    // bank loader thread.
    FMOD_RESULT initialize(int32_t maxChannels, uint32_t studioFlags, uint32_t flags, void* extraDriverData);
    FMOD_RESULT getLowLevelSystem(FMOD::System** system);
    // Brings the event instances' playback states up to date and, with a headless output, mixes.
    FMOD_RESULT update();
    FMOD_RESULT flushCommands();
    // Unloads every bank, closes the output, stops the loader and releases the low-level system.
    FMOD_RESULT release();
    // Reads the file through the file hooks on the loader thread and waits for it (flags unused).
    FMOD_RESULT loadBankFile(const char* fileName, uint32_t flags, Bank** bank);
    FMOD_RESULT getBankCount(int32_t* count);
    FMOD_RESULT getBankList(Bank** array, int32_t capacity, int32_t* count);
    FMOD_RESULT getEventByID(const FMOD_GUID* id, EventDescription** event);
    FMOD_RESULT getBusByID(const FMOD_GUID* id, Bus** bus);
    // The path of a GUID; with a null buffer only the length (with its terminating zero).
    FMOD_RESULT lookupPath(const FMOD_GUID* id, char* path, int32_t size, int32_t* retrieved);
    // Listener 0 is also where the mixer hears 3D channels (and 3D events) from.
    FMOD_RESULT setListenerAttributes(int32_t listener, const FMOD_3D_ATTRIBUTES* attributes);
    FMOD_RESULT getListenerAttributes(int32_t listener, FMOD_3D_ATTRIBUTES* attributes);
    // The embedded wave of a loaded bank under its key ("1234.wav"): the data stays valid while the
    // bank is loaded. FMOD_ERR_EVENT_NOTFOUND for a key no loaded bank holds.
    FMOD_RESULT getSoundInfo(const char* key, FMOD_STUDIO_SOUND_INFO* info);

    System() = delete;
};

} // namespace Studio
} // namespace FMOD

namespace fmodstandin
{
// The number of Studio systems that exist.
int32_t StudioSystemCount();
// The number of update calls a Studio system has seen.
int64_t StudioUpdateCount(FMOD::Studio::System* system);
} // namespace fmodstandin
