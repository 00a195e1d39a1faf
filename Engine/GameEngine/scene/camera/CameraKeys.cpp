// The camera agent module: the camera's property keys, one callback each, bound when the camera is
// bound to its agent, and the module's set-up step that gives an agent its camera.

#include "scene/camera/Camera.h"

#include <cmath>
#include <new>

#include "core/object/FunctionBase.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

namespace
{
// A key's default in the module's property set: the value kept in the row and the writer of its type.
struct CameraKeyDefault
{
    void (*write)(PropertySet& props, const Symbol& key, const CameraKeyDefault& value);
    float number;
    Color color;
};

void WriteBoolDefault(PropertySet& props, const Symbol& key, const CameraKeyDefault& value)
{
    props.SetKeyValue(key, value.number != 0.0f);
}

void WriteFloatDefault(PropertySet& props, const Symbol& key, const CameraKeyDefault& value)
{
    props.SetKeyValue(key, value.number);
}

void WriteColorDefault(PropertySet& props, const Symbol& key, const CameraKeyDefault& value)
{
    props.SetKeyValue(key, value.color);
}

template <class T>
void WriteEmptyDefault(PropertySet& props, const Symbol& key, const CameraKeyDefault&)
{
    props.SetKeyValue(key, T());
}

constexpr CameraKeyDefault BoolDefault(bool value)
{
    return {&WriteBoolDefault, value ? 1.0f : 0.0f, Color()};
}

constexpr CameraKeyDefault FloatDefault(float value)
{
    return {&WriteFloatDefault, value, Color()};
}

constexpr CameraKeyDefault ColorDefault(Color value)
{
    return {&WriteColorDefault, 0.0f, value};
}

template <class T>
constexpr CameraKeyDefault EmptyDefault()
{
    return {&WriteEmptyDefault<T>, 0.0f, Color()};
}

void WriteNoDefault(PropertySet&, const Symbol&, const CameraKeyDefault&) {}

// A key the camera listens to but the module does not carry: only a camera's own set gives it.
constexpr CameraKeyDefault NotInModule()
{
    return {&WriteNoDefault, 0.0f, Color()};
}

// One camera key: the operation its changes call (none for keys only the module carries) and
// its default in the module's property set.
struct CameraKeyRow
{
    const char* key;
    FunctionBase* (*makeDelegate)(Camera* pCamera);
    CameraKeyDefault defaultValue;
};

template <auto Method>
FunctionBase* MakeCameraDelegate(Camera* pCamera)
{
    return NewMethodDelegate(pCamera, Method);
}

// In the order the callbacks are added (and so fired when the camera is bound).
const CameraKeyRow kCameraKeys[] = {
    {"Field of View", &MakeCameraDelegate<&Camera::SetFOV>, FloatDefault(60.0f)},
    {"Field of View Scale", &MakeCameraDelegate<&Camera::SetFOVScale>, FloatDefault(1.0f)},
    {"Aspect Ratio", &MakeCameraDelegate<&Camera::SetAspectRatio>, FloatDefault(0.0f)},
    {"Clip Plane - Near", &MakeCameraDelegate<&Camera::SetNearClip>, FloatDefault(0.01f)},
    {"Clip Plane - Far", &MakeCameraDelegate<&Camera::SetFarClip>, FloatDefault(200.0f)},
    {"Camera Push", &MakeCameraDelegate<&Camera::SetPushed>, BoolDefault(false)},
    {"Cull Objects", &MakeCameraDelegate<&Camera::SetCullObjects>, BoolDefault(true)},
    {"Exclude Agents", &MakeCameraDelegate<&Camera::SetExcludedAgents>, EmptyDefault<Set<Symbol>>()},
    {"Depth Of Field Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbDOFEnabled>>, BoolDefault(false)},
    {"Use High Quality DOF", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseHQDOF>>, BoolDefault(true)},
    {"Depth of Field - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNear>>, FloatDefault(2.0f)},
    {"Depth of Field - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFar>>, FloatDefault(4.0f)},
    {"Depth of Field Fall Off - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearRamp>>,
     FloatDefault(1.0f)},
    {"Depth of Field Fall Off - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarRamp>>,
     FloatDefault(4.0f)},
    {"Depth of Field Max - Near", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFNearMax>>, FloatDefault(1.0f)},
    {"Depth of Field Max - Far", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFFarMax>>, FloatDefault(1.0f)},
    {"Depth Of Field Debug", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFDebug>>, FloatDefault(0.0f)},
    {"Depth Of Field Coverage Boost", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mDOFCoverageBoost>>,
     FloatDefault(1.5f)},
    {"Use Bokeh", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mUseBokeh>>, BoolDefault(false)},
    {"Bokeh Brightness Delta Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessDeltaThreshold>>, FloatDefault(0.075f)},
    {"Bokeh Brightness Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBrightnessThreshold>>,
     FloatDefault(0.25f)},
    {"Bokeh Blur Threshold", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehBlurThreshold>>,
     FloatDefault(0.25f)},
    {"Bokeh Min Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMinSize>>, FloatDefault(0.005f)},
    {"Bokeh Max Size", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehMaxSize>>, FloatDefault(0.025f)},
    {"Bokeh Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mBokehFalloff>>, FloatDefault(0.75f)},
    {"Bokeh Aberration Offsets X", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsX>>,
     EmptyDefault<Vector3>()},
    {"Bokeh Aberration Offsets Y", &MakeCameraDelegate<&Camera::StoreVector3<&Camera::mBokehAberrationOffsetsY>>,
     EmptyDefault<Vector3>()},
    {"Max Bokeh Buffer Amount", &MakeCameraDelegate<&Camera::SetMaxBokehBufferAmount>, FloatDefault(0.125f)},
    {"HBAO Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAOEnabled>>, BoolDefault(false)},
    {"HBAO Debug", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbHBAODebug>>, BoolDefault(false)},
    {"HBAO Radius", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAORadius>>, FloatDefault(2.0f)},
    {"HBAO Max Radius Percent", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxRadiusPercent>>,
     FloatDefault(0.1f)},
    {"HBAO Hemisphere Bias", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOHemisphereBias>>,
     FloatDefault(0.05f)},
    {"HBAO Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOIntensity>>, FloatDefault(1.25f)},
    {"HBAO Occlusion Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOOcclusionScale>>,
     FloatDefault(0.0f)},
    {"HBAO Luminance Scale", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOLuminanceScale>>,
     FloatDefault(0.0f)},
    {"HBAO Max Distance", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOMaxDistance>>, FloatDefault(150.0f)},
    {"HBAO Distance Falloff", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAODistanceFalloff>>,
     FloatDefault(50.0f)},
    {"HBAO Blur Sharpness", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mHBAOBlurSharpness>>, FloatDefault(8.0f)},
    {"HBAO Ambient Color", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mAmbientHBAOColor>>,
     ColorDefault(Color(0, 0, 0, 0))},
    {"Exposure", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mExposure>>, FloatDefault(0.0f)},
    {"FX Color Enabled", &MakeCameraDelegate<&Camera::SetFXColorActive>, BoolDefault(false)},
    {"FX Color Tint", &MakeCameraDelegate<&Camera::SetFXColor>, ColorDefault(Color(1, 0, 0, 1))},
    {"FX Color Opacity", &MakeCameraDelegate<&Camera::SetFXColorOpacity>, FloatDefault(0.5f)},
    {"FX Levels Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXLevelsActive>>, BoolDefault(false)},
    {"FX Levels Black Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsBlack>>, FloatDefault(0.0f)},
    {"FX Levels White Point", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsWhite>>, FloatDefault(1.0f)},
    {"FX Levels Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXLevelsIntensity>>, FloatDefault(1.0f)},
    {"FX Radial Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mFXRadialBlurActive>>,
     BoolDefault(false)},
    {"FX Radial Blur Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurIntensity>, FloatDefault(1.0f)},
    {"FX Radial Blur In Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurInnerRadius>, FloatDefault(0.0f)},
    {"FX Radial Blur Out Radius", &MakeCameraDelegate<&Camera::SetFXRadialBlurOuterRadius>, FloatDefault(1.0f)},
    {"FX Radial Blur Tint", &MakeCameraDelegate<&Camera::StoreColor<&Camera::mFXRadialBlurTint>>,
     ColorDefault(Color(1, 0, 0, 1))},
    {"FX Radial Blur Tint Intensity", &MakeCameraDelegate<&Camera::SetFXRadialBlurTintIntensity>, FloatDefault(0.0f)},
    {"FX Radial Blur Scale", &MakeCameraDelegate<&Camera::SetFXRadialBlurScale>, FloatDefault(1.0f)},
    {"FX Motion Blur Enabled", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurEnabled>>,
     BoolDefault(false)},
    {"FX Motion Blur Intensity", &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurIntensity>>,
     FloatDefault(1.0f)},
    {"FX Motion Blur Movement Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurMovementThresholdEnabled>>, BoolDefault(true)},
    {"FX Motion Blur Movement Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurMovementThreshold>>, FloatDefault(8.0f)},
    {"FX Motion Blur Rotation Threshold Enabled",
     &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXMotionBlurRotationThresholdEnabled>>, BoolDefault(true)},
    {"FX Motion Blur Rotation Threshold",
     &MakeCameraDelegate<&Camera::StoreFloat<&Camera::mFXMotionBlurRotationThreshold>>, FloatDefault(12.0f)},
    {"FX Delay Motion Blur", &MakeCameraDelegate<&Camera::StoreBool<&Camera::mbFXDelayMotionBlur>>, BoolDefault(false)},
    {"Audio Listener Override", &MakeCameraDelegate<&Camera::SetAudioListenerOverride>, EmptyDefault<String>()},
    {"Audio Player Origin Override", &MakeCameraDelegate<&Camera::SetAudioPlayerOriginOverride>,
     EmptyDefault<String>()},
    {"Audio Reverb Override", &MakeCameraDelegate<&Camera::SetAudioReverbOverride>, NotInModule()},

    // Module keys that other subsystems read; the camera ignores them.
    {"Exclude from Auto Director", nullptr, BoolDefault(false)},
    {"Depth Of Field Blur Strength", nullptr, FloatDefault(1.0f)},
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
        row.defaultValue.write(props, Symbol(row.key), row.defaultValue);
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
