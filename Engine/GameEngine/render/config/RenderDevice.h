#pragma once

// The render device's state as plain data, until the device itself lands: the adapter class, the
// platform feature mask (one bit per back-end feature, set when the swap chain is made and never
// cleared), and the render view size of the device settings. Two separate records answer two
// separate questions: the platform feature mask (which back-end features exist) and the device
// capability bits (what the Direct3D 11 context offers), which this back end always sets the same
// way and which therefore need no context.
//
// Written on the main thread (device settings, swap chain); read from any thread.

#include <cstdint>

// The platform this engine runs as (PC in the platform name table), for the render tables keyed by
// platform: allowed quality levels, feature exclusions.
constexpr int32_t kRenderRunningPlatform = 2;

class RenderDevice
{
public:
    // The adapter class the device determined (0: unknown).
    static int32_t GetAdapterClass();
    static void SetAdapterClass(int32_t adapterClass);

    // Platform feature mask: bit n set = back-end feature n is available. Setting a set bit, or a bit
    // outside 0 to 31, changes nothing.
    static uint32_t GetPlatformFeatureMask();
    static bool HasPlatformFeature(int32_t bit);
    static void SetPlatformFeature(int32_t bit);
    // Clears the whole mask (a device that goes away, tests).
    static void ClearPlatformFeatures();

    // Device capability bits (0 to 31): the bits this back end sets at device creation.
    static bool HasCapability(int32_t bit);

    // The render view, the part of the back buffer the scene is drawn into, in pixels (0 before the
    // first device settings).
    static void GetRenderViewSize(int32_t& width, int32_t& height);
    static void SetRenderViewSize(int32_t width, int32_t height);

    // True on this back end (feature level 8), or when the "Render - Feature Level" preference is
    // above 0.
    static bool IsAtLeastLevel7();
    static bool IsAboveLevel6();
};

// The feature level of this back end's platform.
int32_t GetRenderPlatformLevel();
