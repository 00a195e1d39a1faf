// The camera agent module: the camera's property keys, one callback each, bound when the camera is
// bound to its agent, and the module's set-up step that gives an agent its camera.

#include "scene/Camera.h"

#include <cmath>
#include <new>

#include "core/object/FunctionBase.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Agent.h"
#include "scene/AgentModules.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace
{
// One camera key: the operation its changes call (none for keys only the module carries) and
// its default in the module's property set.
struct CameraKeyRow
{
    const char* key;
    FunctionBase* (*makeDelegate)(Camera* pCamera);
    void (*writeDefault)(PropertySet& props, const Symbol& key);
};

template <auto Value>
void WriteDefault(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Value);
}

template <class T>
void WriteEmptyDefault(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, T());
}

template <auto Method>
FunctionBase* MakeCameraDelegate(Camera* pCamera)
{
    return NewMethodDelegate(pCamera, Method);
}

// In the order the callbacks are added (and so fired when the camera is bound).
const CameraKeyRow kCameraKeys[] = {
    {"Field of View", &MakeCameraDelegate<&Camera::SetFOV>, &WriteDefault<60.0f>},
    {"Field of View Scale", &MakeCameraDelegate<&Camera::SetFOVScale>, &WriteDefault<1.0f>},
    {"Aspect Ratio", &MakeCameraDelegate<&Camera::SetAspectRatio>, &WriteDefault<0.0f>},
    {"Clip Plane - Near", &MakeCameraDelegate<&Camera::SetNearClip>, &WriteDefault<0.01f>},
    {"Clip Plane - Far", &MakeCameraDelegate<&Camera::SetFarClip>, &WriteDefault<200.0f>},
    {"Camera Push", &MakeCameraDelegate<&Camera::SetPushed>, &WriteDefault<false>},
    {"Cull Objects", &MakeCameraDelegate<&Camera::SetCullObjects>, &WriteDefault<true>},
    {"Exclude Agents", &MakeCameraDelegate<&Camera::SetExcludedAgents>, &WriteEmptyDefault<Set<Symbol>>},
    {"Depth Of Field Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbDOFEnabled>>, &WriteDefault<false>},
    {"Use High Quality DOF", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseHQDOF>>, &WriteDefault<true>},
    {"Depth of Field - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNear>>, &WriteDefault<2.0f>},
    {"Depth of Field - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFar>>, &WriteDefault<4.0f>},
    {"Depth of Field Fall Off - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearRamp>>,
     &WriteDefault<1.0f>},
    {"Depth of Field Fall Off - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarRamp>>,
     &WriteDefault<4.0f>},
    {"Depth of Field Max - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearMax>>, &WriteDefault<1.0f>},
    {"Depth of Field Max - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarMax>>, &WriteDefault<1.0f>},
    {"Depth Of Field Debug", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFDebug>>, &WriteDefault<0.0f>},
    {"Depth Of Field Coverage Boost", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFCoverageBoost>>,
     &WriteDefault<1.5f>},
    {"Use Bokeh", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseBokeh>>, &WriteDefault<false>},
    {"Bokeh Brightness Delta Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessDeltaThreshold>>, &WriteDefault<0.075f>},
    {"Bokeh Brightness Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessThreshold>>,
     &WriteDefault<0.25f>},
    {"Bokeh Blur Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBlurThreshold>>,
     &WriteDefault<0.25f>},
    {"Bokeh Min Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMinSize>>, &WriteDefault<0.005f>},
    {"Bokeh Max Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMaxSize>>, &WriteDefault<0.025f>},
    {"Bokeh Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehFalloff>>, &WriteDefault<0.75f>},
    {"Bokeh Aberration Offsets X", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsX>>,
     &WriteEmptyDefault<Vector3>},
    {"Bokeh Aberration Offsets Y", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsY>>,
     &WriteEmptyDefault<Vector3>},
    {"Max Bokeh Buffer Amount", &MakeCameraDelegate<&Camera::SetMaxBokehBufferAmount>, &WriteDefault<0.125f>},
    {"HBAO Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAOEnabled>>, &WriteDefault<false>},
    {"HBAO Debug", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAODebug>>, &WriteDefault<false>},
    {"HBAO Radius", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAORadius>>, &WriteDefault<2.0f>},
    {"HBAO Max Radius Percent", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxRadiusPercent>>,
     &WriteDefault<0.1f>},
    {"HBAO Hemisphere Bias", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOHemisphereBias>>,
     &WriteDefault<0.05f>},
    {"HBAO Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOIntensity>>, &WriteDefault<1.25f>},
    {"HBAO Occlusion Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOOcclusionScale>>,
     &WriteDefault<0.0f>},
    {"HBAO Luminance Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOLuminanceScale>>,
     &WriteDefault<0.0f>},
    {"HBAO Max Distance", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxDistance>>, &WriteDefault<150.0f>},
    {"HBAO Distance Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAODistanceFalloff>>,
     &WriteDefault<50.0f>},
    {"HBAO Blur Sharpness", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOBlurSharpness>>, &WriteDefault<8.0f>},
    {"HBAO Ambient Color", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mAmbientHBAOColor>>,
     &WriteDefault<Color(0, 0, 0, 0)>},
    {"Exposure", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mExposure>>, &WriteDefault<0.0f>},
    {"FX Color Enabled", &MakeCameraDelegate<&Camera::SetFXColorActive>, &WriteDefault<false>},
    {"FX Color Tint", &MakeCameraDelegate<&Camera::SetFXColor>, &WriteDefault<Color(1, 0, 0, 1)>},
    {"FX Color Opacity", &MakeCameraDelegate<&Camera::SetFXColorOpacity>, &WriteDefault<0.5f>},
    {"FX Levels Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXLevelsActive>>, &WriteDefault<false>},
    {"FX Levels Black Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsBlack>>, &WriteDefault<0.0f>},
    {"FX Levels White Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsWhite>>, &WriteDefault<1.0f>},
    {"FX Levels Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsIntensity>>, &WriteDefault<1.0f>},
    {"FX Radial Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXRadialBlurActive>>,
     &WriteDefault<false>},
    {"FX Radial Blur Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurIntensity>, &WriteDefault<1.0f>},
    {"FX Radial Blur In Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurInnerRadius>, &WriteDefault<0.0f>},
    {"FX Radial Blur Out Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurOuterRadius>, &WriteDefault<1.0f>},
    {"FX Radial Blur Tint", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mFXRadialBlurTint>>,
     &WriteDefault<Color(1, 0, 0, 1)>},
    {"FX Radial Blur Tint Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurTintIntensity>, &WriteDefault<0.0f>},
    {"FX Radial Blur Scale", &MakeCameraDelegate<&Camera::SetFXRadialBlurScale>, &WriteDefault<1.0f>},
    {"FX Motion Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurEnabled>>,
     &WriteDefault<false>},
    {"FX Motion Blur Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurIntensity>>,
     &WriteDefault<1.0f>},
    {"FX Motion Blur Movement Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurMovementThresholdEnabled>>, &WriteDefault<true>},
    {"FX Motion Blur Movement Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurMovementThreshold>>, &WriteDefault<8.0f>},
    {"FX Motion Blur Rotation Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurRotationThresholdEnabled>>, &WriteDefault<true>},
    {"FX Motion Blur Rotation Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurRotationThreshold>>, &WriteDefault<12.0f>},
    {"FX Delay Motion Blur", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXDelayMotionBlur>>,
     &WriteDefault<false>},
    {"Audio Listener Override", &MakeCameraDelegate<&Camera::SetAudioListenerOverride>, &WriteEmptyDefault<String>},
    {"Audio Player Origin Override", &MakeCameraDelegate<&Camera::SetAudioPlayerOriginOverride>,
     &WriteEmptyDefault<String>},

    // Module keys that other subsystems read; the camera ignores them.
    {"Exclude from Auto Director", nullptr, &WriteDefault<false>},
    {"Depth Of Field Blur Strength", nullptr, &WriteDefault<1.0f>},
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
        if (row.makeDelegate)
            props.AddKeyCallback(Symbol(row.key), row.makeDelegate(pCamera));
}

void WriteCameraModuleDefaults(PropertySet& props)
{
    for (const CameraKeyRow& row : kCameraKeys)
        row.writeDefault(props, Symbol(row.key));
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

bool RegisterCameraModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteCameraModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Camera).mpFileName), module);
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
