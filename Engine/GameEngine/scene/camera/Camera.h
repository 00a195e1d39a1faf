#pragma once

// A viewpoint. Most cameras belong to an agent: bound to it (RegisterCameraKeys, CameraKeys.cpp)
// they follow its node and take every setting from its property keys. Free cameras (render passes,
// overlays) are placed and set directly.
//
// Matrices and planes are cached behind four dirty flags and rebuilt on their first request:
// mbWorldDirty (the agent's node moved), mbViewDirty, mbFrustumDirty, mbProjectionDirty. The
// computations live in CameraProjection.cpp; settings and lifetime here and in Camera.cpp.
//
// Bad settings never spread: a projection that would not be finite (near = far, near <= 0 in
// perspective, a NaN or infinite angle) keeps the last finite one, and so do the frustum planes and
// the screen conversions. Without an agent (or its node) the conversions that need one answer zero.
//
// A copy takes every setting and cached value but not the original's identity: it has its own
// (empty) weak-pointer slot, listens to no node, and is in no camera list.
//
// Main thread only.

#include <cstdint>
#include <utility>

#include "containers/Set.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Frustum.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector4.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/agent/NodeListener.h"
#include "sound/SoundReverbDefinition.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;
class Scene;
struct Sphere;
struct Transform;

class Camera : public WeakPointerID, public NodeListener, public ListNode<Camera, 0>
{
public:
    // A free camera. The agent form only records whose camera it is (the module set-up binds).
    Camera() = default;
    explicit Camera(Agent* pAgent);
    // The identity bases copy as nothing (own slot, no node, no list); everything else is copied.
    Camera(const Camera& other) = default;
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;

    Agent* GetAgent() const;
    Scene* GetScene() const;

    // Told by the scene's camera layers when it becomes or stops being the active camera.
    virtual void SetActive(bool bActive) { mbActive = bActive; }
    bool IsActive() const { return mbActive; }

    // --- Binding and the list of bound cameras -------------------------------------------------
    // Follows the agent's node and takes the agent's camera keys (all fired once).
    void BindToAgent(Agent* pAgent);
    bool IsBound() const;
    static int32_t GetBoundCameraCount();
    // Every bound camera rebuilds frustum and projection (the render view changed size).
    static void InvalidateAll();
    void UpdateFromAgent();
    void StorePreviousWorldMatrix() { mPrevWorldMatrix = mWorldMatrix; }

    // --- Placement ------------------------------------------------------------------------------
    void SetWorldTransform(const Transform& transform);
    void SetPositionAndTarget(const Vector3& position, const Vector3& target);
    void SetWorldMatrix(const Matrix4& world);
    void SetViewMatrix(const Matrix4& view);
    // Takes a finished projection; world and view become identity, the planes stay as they were.
    void SetMatrices(const Matrix4& projection);

    // --- Projection settings (each compares first: an echo of the stored value dirties nothing) ---
    void SetFOV(float degrees);
    void SetFOVScale(float scale);
    void SetAspectRatio(float ratio);
    void SetNearClip(float distance);
    void SetFarClip(float distance);
    void SetOrthoProjection(float left, float right, float top, float bottom, float nearClip, float farClip);
    float GetFOV() const { return mHFOV; }
    float GetFOVScale() const { return mHFOVScale; }
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    float GetFocalScale() const { return mFocalScale; }
    // mAspectRatio when positive, else the render view's.
    float GetAspectRatio() const;
    // The field of view is the horizontal angle of a 4:3 view; the vertical angle is taken as three
    // quarters of it, linearly. Returns the horizontal angle (vertical times the aspect ratio).
    float GetFieldOfView(float* pVertical = nullptr) const;
    float GetVerticalAngle() const;

    // --- Matrices and frustum (CameraProjection.cpp) ----------------------------------------------
    const Matrix4& GetWorldMatrix();
    Vector3 GetWorldForward();
    Vector3 GetWorldUp();
    const Matrix4& GetViewMatrix();
    Matrix4 GetPrevViewMatrix() const;
    Matrix4 GetRotationViewMatrix();
    const Matrix4& GetProjectionMatrix();
    // Projection for another depth range, not cached; a pair that cannot make a finite projection
    // gives the cached one.
    void BuildProjectionMatrix(Matrix4& out, float nearClip, float farClip) const;
    // View times projection: world to clip.
    Matrix4 GetViewProjectionMatrix();
    const Vector4 (&GetFrustumPlanes())[6];
    void GetWorldFrustumCorners(Vector3 (&out)[8], float nearClip, float farClip);
    void GetFrustumCorners(Vector3 (&out)[8], float nearClip, float farClip) const;
    float GetProjectedDepth(float viewDistance);

    // --- Visibility ---------------------------------------------------------------------------------
    // Whether the box, scaled, turned and moved, may be seen (always true while culling is off).
    bool IsVisible(const BoundingBox& box, const Transform& transform, const Vector3& scale);
    bool IsBoxInside(const BoundingBox& box, const Transform& transform, const Vector3& scale);
    bool IsSphereVisible(const Sphere& sphere, const Transform& transform, const Vector3& scale);
    bool IsPointVisible(const Vector3& point);
    bool IsAgentExcluded(const Symbol& agentName) const
    {
        return mExcludedAgents.find(agentName) != mExcludedAgents.end();
    }

    // --- Screen conversions (pixels of the render view; logical positions 0..1 from the top left) -
    Vector3 WorldPosToScreenPos(const Vector3& world);
    Vector3 WorldPosToScreenPosIfWindow(const Vector3& world);
    Vector3 ScreenPixelToWorldPos(int32_t px, int32_t py, float depth);
    Vector3 ScreenPixelToNearPlane(int32_t px, int32_t py) { return ScreenPixelToWorldPos(px, py, mNearClip); }
    Vector3 LogicalScreenPosToWorldPos(float lx, float ly, float depth);
    Vector3 ScreenPosToWorldRay(int32_t backBufferX, int32_t backBufferY);
    Vector3 ScreenPixelToWorldDir(int32_t px, int32_t py);
    static void WindowToViewportPos(float& x, float& y);
    static void LogicalToPixel(float lx, float ly, float& px, float& py);
    float GetPixelScale(const Vector3& world);

    // --- Settings read by the renderer and the sound update -----------------------------------------
    void GetDOFParams(float (&out)[8]) const;
    // With a delayed motion blur pending, clears the agent's key (and so the request).
    void ClearDelayMotionBlur();
    void SetSceneFXOwner(Scene* pScene, bool bOwner);
    bool IsSceneFXOwner() const { return mbSceneFXOwner; }
    Agent* GetAudioListenerOverride() const;
    Agent* GetAudioPlayerOriginOverride() const;
    // The camera's own reverb ("Audio Reverb Override"); empty when it sets none.
    const Handle<SoundReverbDefinition>& GetAudioReverbOverride() const { return mhAudioReverbOverride; }

    // --- Key callbacks (CameraKeys.cpp); each is also an ordinary operation ----------------------------
    void SetPushed(bool bPushed);
    void SetCullObjects(const bool& bCull) { mbCullObjects = bCull; }
    void SetExcludedAgents(Set<Symbol> agents) { mExcludedAgents = std::move(agents); }
    void SetMaxBokehBufferAmount(float amount);
    void SetFXColorActive(bool bActive);
    void SetFXColor(Color& color);
    void SetFXColorOpacity(float opacity);
    void SetFXRadialBlurIntensity(float intensity);
    void SetFXRadialBlurInnerRadius(float radius);
    void SetFXRadialBlurOuterRadius(float radius);
    void SetFXRadialBlurTintIntensity(float intensity);
    void SetFXRadialBlurScale(float scale);
    void SetAudioListenerOverride(String name);
    void SetAudioPlayerOriginOverride(String name);
    void SetAudioReverbOverride(Handle<SoundReverbDefinition> reverb) { mhAudioReverbOverride = std::move(reverb); }
    // Stores a key's value into a member as it comes.
    template <float Camera::*Member>
    void StoreFloat(float value)
    {
        this->*Member = value;
    }
    template <bool Camera::*Member>
    void StoreBool(bool value)
    {
        this->*Member = value;
    }
    template <Vector3 Camera::*Member>
    void StoreVector3(Vector3 value)
    {
        this->*Member = value;
    }
    template <Color Camera::*Member>
    void StoreColor(const Color& value)
    {
        this->*Member = value;
    }

    // NodeListener: the agent's node moved.
    void OnNodeInvalidated(Node* pSource) override;

    // --- Members ---------------------------------------------------------------------------------
    WeakPtr<Agent> mpAgent;
    Set<Symbol> mExcludedAgents;
    bool mbCullObjects = false;
    bool mbPushed = false;
    bool mbSceneFXOwner = false;
    bool mbActive = false;

    Vector4 mFrustumPlanes[6];
    FrustumPlaneSet mFrustumPlaneSet; // the same planes, laid out for the box test
    Matrix4 mWorldMatrix;
    Matrix4 mPrevWorldMatrix;
    Matrix4 mViewMatrix;
    Matrix4 mProjectionMatrix;
    bool mbWorldDirty = false;
    bool mbFrustumDirty = true;
    bool mbViewDirty = true;
    bool mbProjectionDirty = true;
    // tan(vertical angle / 2) of the last finite angle: the screen conversions' scale.
    float mLastHalfTan = 0.41421357f;

    float mAspectRatio = 0.0f;
    float mHFOV = -1.0f;
    float mHFOVScale = 1.0f;
    float mFocalScale = 0.0f;
    float mNearClip = -1.0f;
    float mFarClip = -1.0f;
    bool mbOrthographic = false;
    float mOrthoLeft = 0.0f, mOrthoRight = 1.0f, mOrthoBottom = 0.0f, mOrthoTop = 1.0f;
    float mOrthoNear = 0.0f, mOrthoFar = 1.0f;

    Color mFXColor;
    bool mFXColorActive = false;
    float mFXColorOpacity = 0.0f;
    float mExposure = 0.0f;
    bool mFXLevelsActive = false;
    float mFXLevelsBlack = 0.0f, mFXLevelsWhite = 0.0f, mFXLevelsIntensity = 0.0f;
    bool mFXRadialBlurActive = false;
    float mFXRadialBlurInnerRadius = 0.0f, mFXRadialBlurOuterRadius = 1.0f;
    float mFXRadialBlurIntensity = 0.0f;
    Color mFXRadialBlurTint;
    float mFXRadialBlurTintIntensity = 0.0f;
    float mFXRadialBlurScale = 0.0f;
    bool mbFXMotionBlurEnabled = false;
    float mFXMotionBlurIntensity = 0.0f;
    bool mbFXMotionBlurMovementThresholdEnabled = false;
    float mFXMotionBlurMovementThreshold = 0.0f;
    bool mbFXMotionBlurRotationThresholdEnabled = false;
    float mFXMotionBlurRotationThreshold = 0.0f;
    bool mbFXDelayMotionBlur = false;

    float mDOFNear = 2.0f, mDOFFar = 4.0f;
    float mDOFNearRamp = 1.0f, mDOFFarRamp = 4.0f;
    float mDOFNearMax = 1.0f, mDOFFarMax = 1.0f;
    float mDOFDebug = 0.0f;
    float mDOFCoverageBoost = 0.0f;
    bool mbDOFEnabled = false;
    bool mUseHQDOF = true;
    bool mUseBokeh = false;
    float mBokehBrightnessDeltaThreshold = 0.075f;
    float mBokehBrightnessThreshold = 0.25f;
    float mBokehBlurThreshold = 0.25f;
    float mBokehMinSize = 0.005f, mBokehMaxSize = 0.025f;
    float mBokehFalloff = 0.7f;
    float mMaxBokehBufferVertexAmount = 0.0f;
    bool mbHBAOEnabled = true;
    bool mbHBAODebug = false;
    float mHBAORadius = 0.8f;
    float mHBAOMaxRadiusPercent = 0.1f;
    float mHBAOHemisphereBias = 0.05f;
    float mHBAOIntensity = 1.0f;
    float mHBAOOcclusionScale = 0.0f, mHBAOLuminanceScale = 0.0f;
    float mHBAOMaxDistance = 150.0f, mHBAODistanceFalloff = 50.0f;
    float mHBAOBlurSharpness = 8.0f;
    int32_t mHBAONormalsType = 1;
    int32_t mHBAOBlurQuality = 2;
    int32_t mHBAODeinterleaving = 0;
    Color mAmbientHBAOColor;
    Vector3 mBokehAberrationOffsetsX;
    Vector3 mBokehAberrationOffsetsY;
    WeakPtr<Agent> mpAudioListenerOverride;
    WeakPtr<Agent> mpAudioPlayerOriginOverride;
    Handle<SoundReverbDefinition> mhAudioReverbOverride;

private:
    void MarkProjectionDirty();
    // False, with `out` undefined, when the pair (or the camera's own, for an equal pair) cannot
    // make a finite projection.
    bool TryBuildProjection(Matrix4& out, float nearClip, float farClip) const;
    void UnbindFromAgent();
    // The agent's node when the camera has a living agent with one.
    Node* GetAgentNode() const;
};

// Adds the camera's key callbacks to the agent's set (binding does this).
void AddCameraKeyCallbacks(Camera* pCamera, PropertySet& props);
// Writes every camera key with its default: the content of the camera module's property set.
void WriteCameraModuleDefaults(PropertySet& props);
// Binds a camera to the agent (see Camera::BindToAgent).
void RegisterCameraKeys(Camera* pCamera, Agent* pAgent);
// The camera module's set-up step: a camera for an agent whose properties inherit the module.
void SetupCameraModule(Agent* pAgent);
// Writes the module's property file with every camera key at its default into the location,
// merged into a file already there. False when nothing could be written.
bool RegisterCameraModule(const Ptr<ResourceConcreteLocation>& location);
// The start-up row of the camera module: installs and removes its set-up step.
bool InstallCameraModule();
void RemoveCameraModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Camera>)
{
    return "Camera";
}
template <>
MetaClassDescription* GetMetaClassDescription<Camera>();
