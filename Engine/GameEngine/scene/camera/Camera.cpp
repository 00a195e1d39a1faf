// Camera lifetime, binding to an agent, the list of bound cameras, placement and projection
// settings.

#include "scene/camera/Camera.h"

#include <cmath>

#include "core/math/AngleConstants.h"
#include "core/math/Transform.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
// The cameras bound to agents, oldest first.
LinkedList<Camera, 0> gBoundCameras;

// Degrees to radians of the vertical angle: three quarters of pi / 180.
constexpr float kVerticalRadiansPerDegree = 0.01308997f;

// The setters' comparison: an unordered pair (a NaN on either side) counts as equal, so a NaN
// never replaces a stored value.
bool DiffersOrdered(float stored, float value)
{
    return stored < value || stored > value;
}
} // namespace

Camera::Camera(Agent* pAgent) : mpAgent(pAgent) {}

Camera::~Camera()
{
    UnbindFromAgent();
}

Agent* Camera::GetAgent() const
{
    return mpAgent.Get();
}

Agent* Camera::GetAudioListenerOverride() const
{
    return mpAudioListenerOverride.Get();
}

Agent* Camera::GetAudioPlayerOriginOverride() const
{
    return mpAudioPlayerOriginOverride.Get();
}

Scene* Camera::GetScene() const
{
    Agent* agent = mpAgent.Get();
    return agent ? agent->GetScene() : nullptr;
}

Node* Camera::GetAgentNode() const
{
    Agent* agent = mpAgent.Get();
    return agent ? agent->GetNode() : nullptr;
}

// --- Binding --------------------------------------------------------------------------------------

bool Camera::IsBound() const
{
    const ListNode<Camera, 0>& links = *this;
    return gBoundCameras.GetHead() == this || links.mpPrev != nullptr;
}

int32_t Camera::GetBoundCameraCount()
{
    return gBoundCameras.GetCount();
}

void Camera::InvalidateAll()
{
    for (Camera* camera = gBoundCameras.GetHead(); camera; camera = LinkedList<Camera, 0>::Next(camera))
    {
        camera->mbFrustumDirty = true;
        camera->mbProjectionDirty = true;
    }
}

void Camera::BindToAgent(Agent* pAgent)
{
    if (!pAgent || !pAgent->GetNode())
        return;
    UnbindFromAgent();
    mpAgent = pAgent;
    mbWorldDirty = true;
    mbViewDirty = true;
    mbFrustumDirty = true;
    mbProjectionDirty = true;
    pAgent->GetNode()->AddListener(this);
    if (PropertySet* props = pAgent->GetAgentProps())
    {
        AddCameraKeyCallbacks(this, *props);
        props->CallAllCallbacks(static_cast<const void*>(this));
    }
    SetSceneFXOwner(pAgent->GetScene(), mbSceneFXOwner);
    gBoundCameras.AddTail(this);
}

void RegisterCameraKeys(Camera* pCamera, Agent* pAgent)
{
    if (pCamera)
        pCamera->BindToAgent(pAgent);
}

void Camera::UnbindFromAgent()
{
    if (Agent* agent = mpAgent.Get(); agent && IsBound())
    {
        if (mbPushed)
        {
            mbPushed = false;
            if (Scene* scene = agent->GetScene())
                scene->PopCamera(this);
        }
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    }
    gBoundCameras.Remove(this);
    Detach();
}

void Camera::UpdateFromAgent()
{
    if (Node* node = GetAgentNode())
    {
        const Transform& world = node->GetGlobalTransform();
        mWorldMatrix.FromRotationTranslation(world.mRot, world.mTrans);
    }
    mbWorldDirty = false;
}

void Camera::OnNodeInvalidated(Node*)
{
    mbWorldDirty = true;
    mbFrustumDirty = true;
    mbViewDirty = true;
}

// --- Placement ------------------------------------------------------------------------------------

void Camera::SetWorldTransform(const Transform& transform)
{
    if (Node* node = GetAgentNode())
    {
        node->SetWorldTransform(transform, false);
        return;
    }
    mWorldMatrix.FromRotationTranslation(transform.mRot, transform.mTrans);
    mbFrustumDirty = true;
    mbViewDirty = true;
}

void Camera::SetPositionAndTarget(const Vector3& position, const Vector3& target)
{
    if (Node* node = GetAgentNode())
    {
        node->SetWorldPosition(position, false);
        node->LookAt(target);
        return;
    }
    // A target on the position leaves the rotation at identity, as a node's look-at does.
    Quaternion rotation;
    QuaternionFromDirection(rotation, SafeNormalize(target - position));
    mWorldMatrix.FromRotationTranslation(rotation, position);
    mbFrustumDirty = true;
    mbViewDirty = true;
}

void Camera::SetWorldMatrix(const Matrix4& world)
{
    mWorldMatrix = world;
    mbWorldDirty = false;
    mbFrustumDirty = true;
    mbViewDirty = true;
}

void Camera::SetViewMatrix(const Matrix4& view)
{
    mWorldMatrix.SetIdentity();
    mViewMatrix = view;
    mbFrustumDirty = false;
    mbViewDirty = false;
}

void Camera::SetMatrices(const Matrix4& projection)
{
    mWorldMatrix.SetIdentity();
    mViewMatrix.SetIdentity();
    mProjectionMatrix = projection;
    mbWorldDirty = false;
    mbViewDirty = false;
    mbFrustumDirty = false;
    mbProjectionDirty = false;
}

// --- Projection settings --------------------------------------------------------------------------

void Camera::MarkProjectionDirty()
{
    mbFrustumDirty = true;
    mbProjectionDirty = true;
}

void Camera::SetFOV(float degrees)
{
    if (!DiffersOrdered(mHFOV, degrees))
        return;
    mHFOV = degrees;
    mFocalScale = 1.0f / (2.0f * std::tan(mHFOV * mHFOVScale * AngleConstants::kDegreesToRadians * 0.5f));
    MarkProjectionDirty();
}

void Camera::SetFOVScale(float scale)
{
    if (!DiffersOrdered(mHFOVScale, scale))
        return;
    mHFOVScale = scale;
    mFocalScale = 1.0f / (2.0f * std::tan(mHFOV * mHFOVScale * AngleConstants::kDegreesToRadians * 0.5f));
    MarkProjectionDirty();
}

void Camera::SetAspectRatio(float ratio)
{
    if (!DiffersOrdered(mAspectRatio, ratio))
        return;
    mAspectRatio = ratio;
    MarkProjectionDirty();
}

void Camera::SetNearClip(float distance)
{
    if (!DiffersOrdered(mNearClip, distance))
        return;
    mNearClip = distance;
    MarkProjectionDirty();
}

void Camera::SetFarClip(float distance)
{
    if (!DiffersOrdered(mFarClip, distance))
        return;
    mFarClip = distance;
    MarkProjectionDirty();
}

void Camera::SetOrthoProjection(float left, float right, float top, float bottom, float nearClip, float farClip)
{
    mOrthoLeft = left;
    mOrthoRight = right;
    mOrthoTop = top;
    mOrthoBottom = bottom;
    mOrthoNear = nearClip;
    mOrthoFar = farClip;
    mbOrthographic = true;
    MarkProjectionDirty();
}

float Camera::GetVerticalAngle() const
{
    return mHFOVScale * mHFOV * kVerticalRadiansPerDegree;
}

float Camera::GetFieldOfView(float* pVertical) const
{
    const float vertical = GetVerticalAngle();
    if (pVertical)
        *pVertical = vertical;
    return vertical * GetAspectRatio();
}

// --- Settings read by other subsystems --------------------------------------------------------------

void Camera::GetDOFParams(float (&out)[8]) const
{
    const float values[8] = {mDOFFar,    mDOFNear,    mDOFFarRamp, mDOFNearRamp,
                             mDOFFarMax, mDOFNearMax, mDOFDebug,   mDOFCoverageBoost};
    for (int i = 0; i < 8; ++i)
        out[i] = values[i];
}

void Camera::SetSceneFXOwner(Scene* pScene, bool bOwner)
{
    // The scene's full-screen colour effect has no receiver yet; the ownership is kept so that the
    // tint keys know whether to forward.
    (void)pScene;
    mbSceneFXOwner = bOwner;
}
