// The camera agent module: the camera's property keys, one callback each, bound when the camera is
// bound to its agent, and the module's set-up step that gives an agent its camera.

#include "scene/Camera.h"

#include <cmath>
#include <new>

#include "core/object/FunctionBase.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "scene/Agent.h"
#include "scene/AgentModules.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace
{
// One camera key and the operation its changes call.
struct CameraKeyRow
{
    const char* key;
    FunctionBase* (*makeDelegate)(Camera* pCamera);
};

template <auto Method>
FunctionBase* MakeCameraDelegate(Camera* pCamera)
{
    return NewMethodDelegate(pCamera, Method);
}

// In the order the callbacks are added (and so fired when the camera is bound).
const CameraKeyRow kCameraKeys[] = {
    {"Field of View", &MakeCameraDelegate<&Camera::SetFOV>},
    {"Field of View Scale", &MakeCameraDelegate<&Camera::SetFOVScale>},
    {"Aspect Ratio", &MakeCameraDelegate<&Camera::SetAspectRatio>},
    {"Clip Plane - Near", &MakeCameraDelegate<&Camera::SetNearClip>},
    {"Clip Plane - Far", &MakeCameraDelegate<&Camera::SetFarClip>},
    {"Camera Push", &MakeCameraDelegate<&Camera::SetPushed>},
    {"Cull Objects", &MakeCameraDelegate<&Camera::SetCullObjects>},
    {"Exclude Agents", &MakeCameraDelegate<&Camera::SetExcludedAgents>},
    {"Depth Of Field Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbDOFEnabled>>},
    {"Use High Quality DOF", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseHQDOF>>},
    {"Depth of Field - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNear>>},
    {"Depth of Field - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFar>>},
    {"Depth of Field Fall Off - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearRamp>>},
    {"Depth of Field Fall Off - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarRamp>>},
    {"Depth of Field Max - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearMax>>},
    {"Depth of Field Max - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarMax>>},
    {"Depth Of Field Debug", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFDebug>>},
    {"Depth Of Field Coverage Boost", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFCoverageBoost>>},
    {"Use Bokeh", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseBokeh>>},
    {"Bokeh Brightness Delta Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessDeltaThreshold>>},
    {"Bokeh Brightness Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessThreshold>>},
    {"Bokeh Blur Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBlurThreshold>>},
    {"Bokeh Min Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMinSize>>},
    {"Bokeh Max Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMaxSize>>},
    {"Bokeh Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehFalloff>>},
    {"Bokeh Aberration Offsets X", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsX>>},
    {"Bokeh Aberration Offsets Y", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsY>>},
    {"Max Bokeh Buffer Amount", &MakeCameraDelegate<&Camera::SetMaxBokehBufferAmount>},
    {"HBAO Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAOEnabled>>},
    {"HBAO Debug", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAODebug>>},
    {"HBAO Radius", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAORadius>>},
    {"HBAO Max Radius Percent", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxRadiusPercent>>},
    {"HBAO Hemisphere Bias", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOHemisphereBias>>},
    {"HBAO Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOIntensity>>},
    {"HBAO Occlusion Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOOcclusionScale>>},
    {"HBAO Luminance Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOLuminanceScale>>},
    {"HBAO Max Distance", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxDistance>>},
    {"HBAO Distance Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAODistanceFalloff>>},
    {"HBAO Blur Sharpness", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOBlurSharpness>>},
    {"HBAO Ambient Color", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mAmbientHBAOColor>>},
    {"Exposure", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mExposure>>},
    {"FX Color Enabled", &MakeCameraDelegate<&Camera::SetFXColorActive>},
    {"FX Color Tint", &MakeCameraDelegate<&Camera::SetFXColor>},
    {"FX Color Opacity", &MakeCameraDelegate<&Camera::SetFXColorOpacity>},
    {"FX Levels Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXLevelsActive>>},
    {"FX Levels Black Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsBlack>>},
    {"FX Levels White Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsWhite>>},
    {"FX Levels Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsIntensity>>},
    {"FX Radial Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXRadialBlurActive>>},
    {"FX Radial Blur Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurIntensity>},
    {"FX Radial Blur In Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurInnerRadius>},
    {"FX Radial Blur Out Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurOuterRadius>},
    {"FX Radial Blur Tint", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mFXRadialBlurTint>>},
    {"FX Radial Blur Tint Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurTintIntensity>},
    {"FX Radial Blur Scale", &MakeCameraDelegate<&Camera::SetFXRadialBlurScale>},
    {"FX Motion Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurEnabled>>},
    {"FX Motion Blur Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurIntensity>>},
    {"FX Motion Blur Movement Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurMovementThresholdEnabled>>},
    {"FX Motion Blur Movement Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurMovementThreshold>>},
    {"FX Motion Blur Rotation Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurRotationThresholdEnabled>>},
    {"FX Motion Blur Rotation Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurRotationThreshold>>},
    {"FX Delay Motion Blur", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXDelayMotionBlur>>},
    {"Audio Listener Override", &MakeCameraDelegate<&Camera::SetAudioListenerOverride>},
    {"Audio Player Origin Override", &MakeCameraDelegate<&Camera::SetAudioPlayerOriginOverride>},
};

const Symbol& DelayMotionBlurKey()
{
    static const Symbol sKey("FX Delay Motion Blur");
    return sKey;
}

// The value clamped to lo..hi, or `ifNaN`.
float ClampKeyValue(float value, float lo, float hi, float ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    return value < lo ? lo : (value > hi ? hi : value);
}

// The agent of the camera's scene with that name; null when there is none (or no scene).
Agent* FindSceneAgent(Scene* pScene, const String& name)
{
    Scene::AgentInfo* info = pScene ? pScene->FindAgentInfo(Symbol(name)) : nullptr;
    return info ? info->mpAgent.Get() : nullptr;
}
} // namespace

void AddCameraKeyCallbacks(Camera* pCamera, PropertySet& props)
{
    for (const CameraKeyRow& row : kCameraKeys)
        props.AddKeyCallback(Symbol(row.key), row.makeDelegate(pCamera));
}

void Camera::SetPushed(bool bPushed)
{
    if (bPushed == mbPushed)
        return;
    mbPushed = bPushed;
    Scene* scene = GetScene();
    if (!scene)
        return;
    if (bPushed)
        scene->PushCamera(this);
    else
        scene->PopCamera(this);
}

void Camera::SetMaxBokehBufferAmount(float amount)
{
    mMaxBokehBufferVertexAmount = ClampKeyValue(amount, 0.0f, 1.0f, 1.0f);
}

void Camera::SetFXColorActive(bool bActive)
{
    if (bActive != mFXColorActive)
        mFXColorActive = bActive;
}

void Camera::SetFXColor(Color& color)
{
    if (color.r != mFXColor.r || color.g != mFXColor.g || color.b != mFXColor.b || color.a != mFXColor.a)
        mFXColor = color;
}

void Camera::SetFXColorOpacity(float opacity)
{
    if (opacity != mFXColorOpacity)
        mFXColorOpacity = opacity;
}

void Camera::SetFXRadialBlurIntensity(float intensity)
{
    mFXRadialBlurIntensity = ClampKeyValue(intensity, 0.0f, 2.0f, 0.0f);
}

void Camera::SetFXRadialBlurInnerRadius(float radius)
{
    // The radii keep inner < outer: a value that would break it is ignored, not clamped.
    const float v = ClampKeyValue(radius, 0.0f, 1.0f, 0.0f);
    if (v < mFXRadialBlurOuterRadius)
        mFXRadialBlurInnerRadius = v;
}

void Camera::SetFXRadialBlurOuterRadius(float radius)
{
    const float v = ClampKeyValue(radius, 0.0f, 1.0f, 0.0f);
    if (v > mFXRadialBlurInnerRadius)
        mFXRadialBlurOuterRadius = v;
}

void Camera::SetFXRadialBlurTintIntensity(float intensity)
{
    mFXRadialBlurTintIntensity = ClampKeyValue(intensity, 0.0f, 2.0f, 0.0f);
}

void Camera::SetFXRadialBlurScale(float scale)
{
    mFXRadialBlurScale = scale >= 0.0f ? scale : 0.0f;
}

void Camera::SetAudioListenerOverride(String name)
{
    mpAudioListenerOverride = FindSceneAgent(GetScene(), name);
}

void Camera::SetAudioPlayerOriginOverride(String name)
{
    mpAudioPlayerOriginOverride = FindSceneAgent(GetScene(), name);
}

void Camera::ClearDelayMotionBlur()
{
    Agent* agent = mpAgent.Get();
    PropertySet* props = agent ? agent->GetAgentProps() : nullptr;
    if (mbFXDelayMotionBlur && props)
        props->SetKeyValue(DelayMotionBlurKey(), false);
}

void SetupCameraModule(Agent* pAgent)
{
    if (!pAgent || !pAgent->GetNode() || !AgentHasModule(pAgent, ModuleId::Camera))
        return;
    Camera* camera = new (std::nothrow) Camera();
    if (!camera)
        return;
    if (!pAgent->GetNode()->AddObjData(Symbol(), camera))
    {
        delete camera;
        return;
    }
    camera->BindToAgent(pAgent);
}

bool InstallCameraModule()
{
    SetAgentModuleSetup(ModuleId::Camera, &SetupCameraModule);
    return true;
}

void RemoveCameraModule()
{
    SetAgentModuleSetup(ModuleId::Camera, nullptr);
}
