#pragma once

// The values and records that the FMOD stand-in's calls exchange. Our own declarations: the result
// numbers the engine tests are the ones it relies on (0 success, 13 bad file, 16 end of file, 18 file
// not found, 38 out of memory, 46 not ready); the others are this stand-in's.

#include <cstdint>

using FMOD_RESULT = int32_t;

inline constexpr FMOD_RESULT FMOD_OK = 0;
inline constexpr FMOD_RESULT FMOD_ERR_FILE_BAD = 13;
inline constexpr FMOD_RESULT FMOD_ERR_FILE_EOF = 16;
inline constexpr FMOD_RESULT FMOD_ERR_FILE_NOTFOUND = 18;
// A sound file of a format the stand-in does not decode, or whose contents are unusable.
inline constexpr FMOD_RESULT FMOD_ERR_FORMAT = 19;
inline constexpr FMOD_RESULT FMOD_ERR_INITIALIZATION = 26;
inline constexpr FMOD_RESULT FMOD_ERR_INITIALIZED = 27;
inline constexpr FMOD_RESULT FMOD_ERR_INVALID_HANDLE = 30;
inline constexpr FMOD_RESULT FMOD_ERR_INVALID_PARAM = 31;
inline constexpr FMOD_RESULT FMOD_ERR_MEMORY = 38;
inline constexpr FMOD_RESULT FMOD_ERR_NOTREADY = 46;
// The decoder library cannot be loaded.
inline constexpr FMOD_RESULT FMOD_ERR_PLUGIN_MISSING = 54;
inline constexpr FMOD_RESULT FMOD_ERR_UNINITIALIZED = 66;
inline constexpr FMOD_RESULT FMOD_ERR_HEADER_MISMATCH = 75;
inline constexpr FMOD_RESULT FMOD_ERR_EVENT_ALREADY_LOADED = 76;
inline constexpr FMOD_RESULT FMOD_ERR_EVENT_NOTFOUND = 78;
inline constexpr FMOD_RESULT FMOD_ERR_STUDIO_NOT_LOADED = 80;

// The header version the engine is built against; create refuses any other.
inline constexpr uint32_t FMOD_VERSION = 0x00010811;

struct FMOD_GUID
{
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};

inline bool operator==(const FMOD_GUID& a, const FMOD_GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

struct FMOD_VECTOR
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct FMOD_3D_ATTRIBUTES
{
    FMOD_VECTOR position;
    FMOD_VECTOR velocity;
    FMOD_VECTOR forward;
    FMOD_VECTOR up;
};

// The low-level reverb: twelve values, milliseconds, hertz, percent and decibels.
struct FMOD_REVERB_PROPERTIES
{
    float DecayTime = 1500.0f;
    float EarlyDelay = 7.0f;
    float LateDelay = 11.0f;
    float HFReference = 5000.0f;
    float HFDecayRatio = 50.0f;
    float Diffusion = 50.0f;
    float Density = 100.0f;
    float LowShelfFrequency = 250.0f;
    float LowShelfGain = 0.0f;
    float HighCut = 200000.0f;
    float EarlyLateMix = 50.0f;
    float WetLevel = -6.0f;
};

// What an event parameter is: its name, its index, its range and default, and who sets it (type 0:
// the game; the others are set by FMOD itself, from distance, direction and the like).
inline constexpr int32_t FMOD_STUDIO_PARAMETER_GAME_CONTROLLED = 0;
struct FMOD_STUDIO_PARAMETER_DESCRIPTION
{
    const char* name = nullptr;
    int32_t index = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultvalue = 0.0f;
    int32_t type = FMOD_STUDIO_PARAMETER_GAME_CONTROLLED;
};

// Bank loading states; 3 is loaded.
inline constexpr int32_t FMOD_STUDIO_LOADING_STATE_UNLOADED = 0;
inline constexpr int32_t FMOD_STUDIO_LOADING_STATE_LOADED = 3;

// System callback types (bits): the driver list changed, the device was lost, an allocation failed.
inline constexpr uint32_t FMOD_SYSTEM_CALLBACK_DEVICELISTCHANGED = 1;
inline constexpr uint32_t FMOD_SYSTEM_CALLBACK_DEVICELOST = 2;
inline constexpr uint32_t FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED = 4;

// DSP types the engine creates.
inline constexpr int32_t FMOD_DSP_TYPE_LOWPASS_SIMPLE = 20;
inline constexpr int32_t FMOD_DSP_TYPE_HIGHPASS_SIMPLE = 26;

// Low-level init flag: right-handed 3D coordinates.
inline constexpr uint32_t FMOD_INIT_3D_RIGHTHANDED = 4;

namespace FMOD
{
class System;
}

using FMOD_FILE_OPEN_CALLBACK = FMOD_RESULT (*)(const char* name, uint32_t* fileSize, void** handle, void* userData);
using FMOD_FILE_CLOSE_CALLBACK = FMOD_RESULT (*)(void* handle, void* userData);
using FMOD_FILE_READ_CALLBACK = FMOD_RESULT (*)(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead,
                                                void* userData);
using FMOD_FILE_SEEK_CALLBACK = FMOD_RESULT (*)(void* handle, uint32_t position, void* userData);
using FMOD_FILE_ASYNCREAD_CALLBACK = FMOD_RESULT (*)(void* info, void* userData);
using FMOD_FILE_ASYNCCANCEL_CALLBACK = FMOD_RESULT (*)(void* info, void* userData);
using FMOD_SYSTEM_CALLBACK = FMOD_RESULT (*)(FMOD::System* system, uint32_t type, void* data1, void* data2,
                                             void* userData);
