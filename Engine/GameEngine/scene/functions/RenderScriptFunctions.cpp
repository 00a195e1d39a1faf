#include "scene/functions/RenderScriptFunctions.h"

#include "containers/DCArray.h"
#include "core/math/Vector2.h"
#include "core/text/Symbol.h"
#include "render/RenderTargetPool.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/CameraLayer.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/render/AfterEffect.h"
#include "scene/render/RenderControl.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

namespace
{
// Scripts number quality levels 1 to 9; the renderer's four levels sit at these script levels.
constexpr int32_t kScriptLevelHigh = 9;
constexpr int32_t kScriptLevelMid = 6;
constexpr int32_t kScriptLevelMid2 = 4;
constexpr int32_t kScriptLevelLow = 3;
// Levels offered when the device has capability bit 6 (0x40), else the lower count.
constexpr int32_t kScriptLevelCountFull = 9;
constexpr int32_t kScriptLevelCountReduced = 6;
constexpr int32_t kQualityLevelCapabilityBit = 6;

constexpr float kMinRenderScale = 0.1f;
constexpr float kMaxRenderScale = 1.0f;
constexpr int32_t kMinTargetResolution = 100;
constexpr float kSixteenByNine = 1.7777778f;
// The gamma this platform renders with; nothing changes it.
constexpr float kRenderGamma = 0.5f;

int32_t ScriptLevelOfQuality(int32_t level)
{
    switch (level)
    {
    case eRenderQuality_Mid: return kScriptLevelMid;
    case eRenderQuality_Mid2: return kScriptLevelMid2;
    case eRenderQuality_Low: return kScriptLevelLow;
    default: return kScriptLevelHigh; // High, and no level yet
    }
}

int32_t QualityOfScriptLevel(int32_t scriptLevel)
{
    if (scriptLevel >= 7)
        return eRenderQuality_High;
    if (scriptLevel >= 5)
        return eRenderQuality_Mid;
    if (scriptLevel == kScriptLevelMid2)
        return eRenderQuality_Mid2;
    return eRenderQuality_Low;
}

// The feature the text argument names, or -1 with a ScriptError line.
int32_t FeatureArgument(lua_State* L, int index)
{
    const String name = LuaTextArgument(L, index);
    const int32_t feature = RenderFeatures::GetFeatureIndex(Symbol(name.c_str()));
    if (feature < 0)
        LogScriptError(L, "unknown render feature \"%s\"", name.c_str());
    return feature;
}

int luaRenderSetTextureQuality(lua_State* L)
{
    const int32_t quality = LuaReadInt(L, 1);
    lua_settop(L, 0);
    RenderDevice::SetTextureQuality(quality);
    return 0;
}

// Hands the frame being built over, waits for the render thread to catch up, then lists the pool.
int luaRenderTargetDebugDump(lua_State* L)
{
    lua_settop(L, 0);
    RenderThread::SubmitFrame();
    RenderThread::LockDevice();
    RenderTargetPool::Dump();
    return 0;
}

int luaRenderGetGamma(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, kRenderGamma);
    return 1;
}

int luaRenderSetAspectRatio(lua_State* L)
{
    const float ratio = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    RenderDevice::SetAspectRatio(ratio);
    return 0;
}

int luaRenderGetAspectRatio(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, RenderDevice::GetRenderViewAspect());
    return 1;
}

int PushSize(lua_State* L, int32_t width, int32_t height)
{
    PushVector2(L, Vector2(static_cast<float>(width), static_cast<float>(height)));
    return 1;
}

int luaRenderGetDeviceResolution(lua_State* L)
{
    lua_settop(L, 0);
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetBackBufferSize(width, height);
    return PushSize(L, width, height);
}

int luaRenderGetScreenResolution(lua_State* L)
{
    lua_settop(L, 0);
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    return PushSize(L, width, height);
}

// The argument is read and not used: 16:9 is forced whatever it says.
int luaRenderForce_16_by_9_AspectRatio(lua_State* L)
{
    (void)LuaReadBool(L, 1);
    lua_settop(L, 0);
    RenderDevice::SetForce16By9AspectRatio(true);
    RenderDevice::SetAspectRatio(kSixteenByNine);
    return 0;
}

int luaRenderSetAgentSelectableAE(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool selectable = LuaReadBool(L, 2);
    lua_settop(L, 0);
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (AfterEffect* effect = node != nullptr ? node->GetObjData<AfterEffect>(Symbol()) : nullptr)
        effect->SetSelectable(selectable);
    return 0;
}

int luaRenderGetScale(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, RenderFeatures::GetResolutionScale());
    return 1;
}

// The scale follows a target height, which the renderer compares with its render view height.
int luaRenderSetScaleForResolution(lua_State* L)
{
    const int32_t resolution = LuaReadInt(L, 1);
    lua_settop(L, 0);
    RenderFeatures::SetTargetHeight(resolution < kMinTargetResolution ? kMinTargetResolution : resolution);
    return 0;
}

// Anything that is not a number between the bounds (NaN too) is held to them; 0.1 below.
int luaRenderSetScale(lua_State* L)
{
    const float scale = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    float clamped = kMinRenderScale;
    if (scale >= kMaxRenderScale)
        clamped = kMaxRenderScale;
    else if (scale > kMinRenderScale)
        clamped = scale;
    RenderFeatures::SetResolutionScale(clamped);
    return 0;
}

int luaRenderGetFeatureSupported(lua_State* L)
{
    const int32_t feature = FeatureArgument(L, 1);
    lua_settop(L, 0);
    if (feature < 0)
        return 0;
    lua_pushboolean(L, RenderFeatures::IsSupported(feature) ? 1 : 0);
    return 1;
}

int luaRenderGetFeatureEnabled(lua_State* L)
{
    const int32_t feature = FeatureArgument(L, 1);
    lua_settop(L, 0);
    if (feature < 0)
        return 0;
    lua_pushboolean(L, RenderFeatures::IsEnabled(feature) ? 1 : 0);
    return 1;
}

int luaRenderSetFeatureEnabled(lua_State* L)
{
    const int32_t feature = FeatureArgument(L, 1);
    const bool enable = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (feature >= 0)
        RenderFeatures::SetFeatureEnabled(feature, enable);
    return 0;
}

int luaRenderSetCurQualityLevel(lua_State* L)
{
    const int32_t scriptLevel = LuaReadInt(L, 1);
    lua_settop(L, 0);
    RenderFeatures::SetQualityLevel(QualityOfScriptLevel(scriptLevel));
    lua_pushboolean(L, 1);
    return 1;
}

int luaRenderGetCurQualityLevel(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, ScriptLevelOfQuality(RenderFeatures::GetQualityLevel()));
    return 1;
}

int luaRenderGetQualityLevels(lua_State* L)
{
    lua_settop(L, 0);
    const int32_t count =
        RenderDevice::HasCapability(kQualityLevelCapabilityBit) ? kScriptLevelCountFull : kScriptLevelCountReduced;
    lua_createtable(L, count, 0);
    for (int32_t level = 1; level <= count; ++level)
    {
        lua_pushinteger(L, level);
        lua_rawseti(L, -2, level);
    }
    return 1;
}

// One Vector2 table per display mode, numbered from 1; nothing at all for an empty list.
int luaRenderGetDisplayResolutions(lua_State* L)
{
    lua_settop(L, 0);
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayModes(modes);
    if (modes.GetSize() == 0)
        return 0;
    lua_createtable(L, modes.GetSize(), 0);
    for (int32_t i = 0; i < modes.GetSize(); ++i)
    {
        PushVector2(L, modes[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int luaRenderSetScreenSize(lua_State* L)
{
    const int32_t width = LuaReadInt(L, 1);
    const int32_t height = LuaReadInt(L, 2);
    lua_settop(L, 0);
    if (RenderDevice::GetGameWindow() == 0)
        return 0;
    const Vector2 size(static_cast<float>(width), static_cast<float>(height));
    RenderDevice::SetWindowSize(size);
    RenderDevice::SetFullscreenSize(size);
    return 0;
}

int luaRenderGetQualityLevel(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 0);
    return 1;
}

int luaRenderIsRendering(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsRenderingNow() ? 1 : 0);
    return 1;
}

// The delay only grows: a shorter request leaves the longer one running.
int luaRenderDelay(lua_State* L)
{
    const int32_t frames = LuaReadInt(L, 1);
    lua_settop(L, 0);
    RaiseRenderDelayFrames(frames);
    return 0;
}

int luaRenderEnable(lua_State* L)
{
    const bool enabled = LuaReadBool(L, 1);
    lua_settop(L, 0);
    SetRenderEnabled(enabled);
    return 0;
}

// The second argument is read only when exactly two are given; nothing is drawn.
int luaRenderFullscreenTexture(lua_State* L)
{
    if (lua_gettop(L) == 2)
        (void)LuaReadBool(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

int luaRenderSetMultithreadEnable(lua_State* L)
{
    const bool enabled = LuaReadBool(L, 1);
    lua_settop(L, 0);
    RenderThread::SetMultithreadEnabled(enabled);
    return 0;
}

// Both leave their arguments on the stack as their results.
int luaRenderReset(lua_State* L)
{
    RenderDevice::Reset();
    return lua_gettop(L);
}

int luaRender(lua_State* L)
{
    if (bool (*render)() = GetRenderControlSlots().render)
        render();
    return lua_gettop(L);
}

// The names kept from other platforms, each a function of its own: they ignore their arguments.
int DropRenderArguments(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaRenderPreloadShader(lua_State* L)
{
    return DropRenderArguments(L);
}

// The device keeps its gamma.
int luaRenderSetGamma(lua_State* L)
{
    const float gamma = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    RenderDevice::SetGamma(gamma);
    return 0;
}

int luaRenderAfterEffectsOnOff(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetFXShadowsRenderingQuality(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetFXToonRenderingQuality(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetSelectDimAmountAE(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaResetShaderEmulation(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetIphoneEmulation(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderUseLightsRadiusForDistances(lua_State* L)
{
    return DropRenderArguments(L);
}

// No size is tested on this device.
int luaTestResolution(lua_State* L)
{
    const int32_t width = LuaReadInt(L, 1);
    const int32_t height = LuaReadInt(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, RenderDevice::TestResolution(width, height) ? 1 : 0);
    return 1;
}

int luaScreenShot(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetQualityLevel(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderLightmaps(lua_State* L)
{
    return DropRenderArguments(L);
}

int luaRenderSetRebootTexture(lua_State* L)
{
    return DropRenderArguments(L);
}

// In the order of the list of script functions, after the effect preloads.
const ScriptFunctionEntry kRenderScriptEntries[] = {
    {"RenderSetTextureQuality", &luaRenderSetTextureQuality},
    {"RenderTargetDebugDump", &luaRenderTargetDebugDump},
    {"RenderPreloadShader", &luaRenderPreloadShader},
    {"RenderGetGamma", &luaRenderGetGamma},
    {"RenderSetGamma", &luaRenderSetGamma},
    {"RenderAfterEffectsOnOff", &luaRenderAfterEffectsOnOff},
    {"RenderSetFXShadowsRenderingQuality", &luaRenderSetFXShadowsRenderingQuality},
    {"RenderSetFXToonRenderingQuality", &luaRenderSetFXToonRenderingQuality},
    {"RenderSetAspectRatio", &luaRenderSetAspectRatio},
    {"RenderGetAspectRatio", &luaRenderGetAspectRatio},
    {"RenderGetDeviceResolution", &luaRenderGetDeviceResolution},
    {"RenderGetScreenResolution", &luaRenderGetScreenResolution},
    {"RenderForce_16_by_9_AspectRatio", &luaRenderForce_16_by_9_AspectRatio},
    {"RenderSetSelectDimAmountAE", &luaRenderSetSelectDimAmountAE},
    {"RenderSetAgentSelectableAE", &luaRenderSetAgentSelectableAE},
    {"ResetShaderEmulation", &luaResetShaderEmulation},
    {"RenderSetIphoneEmulation", &luaRenderSetIphoneEmulation},
    {"RenderGetScale", &luaRenderGetScale},
    {"RenderSetScaleForResolution", &luaRenderSetScaleForResolution},
    {"RenderSetScale", &luaRenderSetScale},
    {"RenderGetFeatureSupported", &luaRenderGetFeatureSupported},
    {"RenderGetFeatureEnabled", &luaRenderGetFeatureEnabled},
    {"RenderSetFeatureEnabled", &luaRenderSetFeatureEnabled},
    {"RenderSetCurQualityLevel", &luaRenderSetCurQualityLevel},
    {"RenderUseLightsRadiusForDistances", &luaRenderUseLightsRadiusForDistances},
    {"RenderGetCurQualityLevel", &luaRenderGetCurQualityLevel},
    {"RenderGetQualityLevels", &luaRenderGetQualityLevels},
    {"RenderGetDisplayResolutions", &luaRenderGetDisplayResolutions},
    {"TestResolution", &luaTestResolution},
    {"RenderSetScreenSize", &luaRenderSetScreenSize},
    {"ScreenShot", &luaScreenShot},
    {"RenderSetQualityLevel", &luaRenderSetQualityLevel},
    {"RenderGetQualityLevel", &luaRenderGetQualityLevel},
    {"RenderLightmaps", &luaRenderLightmaps},
    {"RenderIsRendering", &luaRenderIsRendering},
    {"RenderDelay", &luaRenderDelay},
    {"RenderEnable", &luaRenderEnable},
    {"RenderFullscreenTexture", &luaRenderFullscreenTexture},
    {"RenderSetRebootTexture", &luaRenderSetRebootTexture},
    {"RenderSetMultithreadEnable", &luaRenderSetMultithreadEnable},
    {"RenderReset", &luaRenderReset},
    {"Render", &luaRender},
};

const ScriptFunctionCategory kRenderScriptFunctions = {
    30, nullptr, kRenderScriptEntries,
    static_cast<int32_t>(sizeof(kRenderScriptEntries) / sizeof(kRenderScriptEntries[0]))};
} // namespace

bool ContributeRenderScriptFunctions()
{
    return AddScriptFunctionContribution(kRenderScriptFunctions);
}

void RemoveRenderScriptFunctions()
{
    RemoveScriptFunctionContribution(kRenderScriptFunctions);
}
