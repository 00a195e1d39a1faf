#pragma once

// The render quality level and the fifteen render features it switches. One table decides both:
// per quality level a mask of the features it supports, and a mask of features the user or a script
// switched off. A feature is enabled when the current level supports it and it is not switched off.
// The level is picked when the table is made (the first level the running platform allows); it is
// -1 before that, and every feature then reads as off. Changing the level rebuilds the built-in
// render target and post-effect tables.
//
// Written on the game thread only (creation, scripts, preference callbacks); read from any thread
// without a lock: a query sees either the old or the new value of the one word it reads.

#include <cstdint>

#include "core/text/Symbol.h"

enum RenderFeature : int32_t
{
    eRenderFeature_NormalMap = 0,
    eRenderFeature_Shadows = 1,
    eRenderFeature_ShadowsHQ = 2,
    eRenderFeature_DOF = 3,
    eRenderFeature_Glow = 4,
    eRenderFeature_MotionBlur = 5,
    eRenderFeature_Brush = 6,
    eRenderFeature_LowResAlpha = 7,
    eRenderFeature_LinearDepth = 8,
    eRenderFeature_ShadowLinearDepth = 9,
    eRenderFeature_ParticleLinearDepth = 10,
    eRenderFeature_FinalResolve = 11,
    eRenderFeature_BakeLit = 12,
    eRenderFeature_NPRLines = 13,
    eRenderFeature_ComputeCullShadows = 14,
    eRenderFeature_Count = 15,
};

enum RenderQualityLevel : int32_t
{
    eRenderQuality_None = -1,
    eRenderQuality_High = 0,
    eRenderQuality_Mid = 1,
    eRenderQuality_Mid2 = 2,
    eRenderQuality_Low = 3,
    eRenderQuality_Count = 4,
};

class RenderFeatures
{
public:
    // Makes the table once for the running platform (nothing when it exists): level masks from the
    // platform feature mask, "shadowshq" switched off, the first level the platform allows.
    static void Create();
    // The same for the platform of the given id (EnumPlatformType values).
    static void CreateForPlatform(int32_t platform);
    static void Destroy();
    static bool Exists();

    // -1 without a table or before a level was chosen.
    static int32_t GetQualityLevel();
    // Stores a level of 0 to 3 that differs from the current one and rebuilds the render target and
    // post-effect tables; any other value is ignored.
    static void SetQualityLevel(int32_t level);

    // 0 to 14, or -1 when no feature has the name or no table exists.
    static int32_t GetFeatureIndex(Symbol name);
    static Symbol GetFeatureName(int32_t index);
    // Supported at the current level and not switched off; false without a table, for an index
    // outside 0 to 14 or while the level is -1.
    static bool IsEnabled(int32_t index);
    // Supported at the current level, whether switched off or not.
    static bool IsSupported(int32_t index);
    // Switches the feature on or off; a real change refreshes every open scene's render objects.
    static void SetFeatureEnabled(int32_t index, bool enable);
    static bool AreShadowsEnabled();

    // Level 0 and device capability bit 7 (or 9).
    static bool GetCapability7AtLevel0();
    static bool GetCapability9AtLevel0();

    // The render resolution scale: 1 without a table; with a target height, the fraction of the render
    // view height it asks for, at most 1.
    static float GetResolutionScale();
    // A fixed scale (not clamped here); forgets the target height.
    static void SetResolutionScale(float scale);
    // A render height to aim at (0: none); the fixed scale goes back to 1.
    static void SetTargetHeight(int32_t height);
    static bool IsResolutionScaled();

    // The masks as built (0 without a table or for a level outside 0 to 3).
    static uint32_t GetLevelMask(int32_t level);
    static uint32_t GetDisabledMask();
};

// "High", "Mid", "Mid2", "Low" for 0 to 3, else "None".
const char* GetRenderQualityName(int32_t level);

// The lighting code's light-environment quality mode 3.
bool IsLightEnvQualityMode3(int32_t mode);
