// The navigation camera's frame: where each camera should stand, where it should look and which
// field of view it should have, damped over time and written into its two values; the search for
// the navigation-animation time that frames the target best; settling and resets.

#include <algorithm>
#include <cmath>

#include "animation/AnimationManager.h"
#include "core/diag/Diagnostics.h"
#include "core/math/Quaternion.h"
#include "core/thread/FrameTimer.h"
#include "movement/Mover.h"
#include "movement/NavCam.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"

namespace
{
constexpr float kNavCamDegreesPerRadian = 57.295776f;
// The search's "nothing found yet" time and distance.
constexpr float kNavCamNoTime = 9999999.0f;

// The agent's animation manager refreshed with the flags and its mover brought up to date, so that
// what they drive reaches the agent's node in this frame.
void RefreshNavCamAgent(Agent* agent, int32_t flags)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr)
        return;
    if (AnimationManager* manager = node->GetObjData<AnimationManager>(Symbol()))
        manager->Refresh(flags);
    if (Mover* mover = node->GetObjData<Mover>(Symbol()))
        mover->Update(0.0f);
}

// The rotation of `angle` radians about the unit axis.
Quaternion NavCamAxisRotation(const Vector3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    Quaternion q(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    q.Normalize();
    return q;
}

// A transform value's result at a time, with its additive part laid over it.
Transform SampleNavTransform(AnimationValueInterfaceBase* value, PlaybackController* controller, float time,
                             float contribution)
{
    AnimatedValueOutput<Transform> output;
    value->ComputeValue(&output, controller, time, &contribution);
    Transform result = output.mValue;
    result.mRot = result.mRot * output.mAdditiveValue.mRot;
    result.mTrans += output.mAdditiveValue.mTrans;
    return result;
}

struct NavCamPlane
{
    Vector3 n;
    float d;
};
} // namespace

void NavCam::UpdateAll()
{
    for (NavCam* navCam = AllNavCams().GetHead(); navCam != nullptr;)
    {
        NavCam* next = LinkedList<NavCam, 0>::Next(navCam);
        navCam->UpdateOne();
        navCam = next;
    }
}

void NavCam::UpdateOne()
{
    Camera* camera = GetCamera();
    if (camera == nullptr || !mpAgent)
        return;
    Scene* scene = mpAgent->GetScene();
    if (!mbAlwaysActive && (scene == nullptr || scene->GetCamera() != camera))
    {
        if (mpController)
            mpController->Stop();
        if (mbResetOnActivate)
            mbResetPending = true;
        return;
    }
    if ((mOrbitFlags & eOrbit_Applied) == 0 &&
        (mOrbitFlags & (eOrbit_MinReceived | eOrbit_MaxReceived)) == (eOrbit_MinReceived | eOrbit_MaxReceived))
        SetOrbitOffset(mPendingOrbitPos);
    Update();
    mbResetPending = false;
}

void NavCam::Settle(bool bSnap)
{
    mbResetPending = bSnap;
    if (bSnap)
        Update();
}

void NavCam::ResetAll()
{
    for (NavCam* navCam = AllNavCams().GetHead(); navCam != nullptr; navCam = LinkedList<NavCam, 0>::Next(navCam))
        navCam->mbResetPending = true;
    RaiseRenderDelayFrames(1);
}

float NavCam::SampleFOV(AnimationValueInterfaceBase* pValue, float base, PlaybackController* pController)
{
    if (pValue == nullptr || pController == nullptr ||
        !pController->mFlags.Test(PlaybackController::eController_Playing))
        return base;
    AnimatedValueOutput<float> output;
    output.mValue = 0.0f;
    output.mAdditiveValue = 0.0f;
    output.mContribution = 0.0f;
    const float one = 1.0f;
    pValue->ComputeValue(&output, pController, pController->mEffectiveTime, &one);
    return base + (output.mValue - base) * (output.mContribution * pController->mEffectiveContribution) +
           output.mAdditiveValue;
}

float NavCam::FindBestAnimationTime(const Vector3& targetPoint)
{
    if (mpTarget.Get() == nullptr || mpNavAnimation == nullptr)
        return 0.0f;
    Camera* camera = GetCamera();
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    Node* parent = node != nullptr ? node->mpParent : nullptr;
    float v = 0.0f;
    const float h = camera != nullptr ? camera->GetFieldOfView(&v) : 0.0f;
    const float nearClip = camera != nullptr ? camera->GetNearClip() : 0.0f;
    const float farClip = camera != nullptr ? camera->GetFarClip() : 0.0f;

    const NavCamPlane planes[6] = {
        {Vector3(0.0f, 0.0f, 1.0f), -nearClip},
        {RotateVector(Vector3(-1.0f, 0.0f, 0.0f), NavCamAxisRotation(Vector3(0.0f, 1.0f, 0.0f), h / 2.0f)), 0.0f},
        {RotateVector(Vector3(1.0f, 0.0f, 0.0f), NavCamAxisRotation(Vector3(0.0f, 1.0f, 0.0f), -h / 2.0f)), 0.0f},
        {RotateVector(Vector3(0.0f, -1.0f, 0.0f), NavCamAxisRotation(Vector3(-1.0f, 0.0f, 0.0f), v / 2.0f)), 0.0f},
        {RotateVector(Vector3(0.0f, 1.0f, 0.0f), NavCamAxisRotation(Vector3(-1.0f, 0.0f, 0.0f), -v / 2.0f)), 0.0f},
        {Vector3(0.0f, 0.0f, -1.0f), farClip},
    };

    float bestInside = kNavCamNoTime;
    float bestInsideDist = kNavCamNoTime;
    float bestAny = kNavCamNoTime;
    float bestAnyDist = kNavCamNoTime;
    float start = 0.0f;
    float end = mpNavAnimation->mLength;
    float step = 0.1f;
    const float contribution = mpController ? mpController->mEffectiveContribution : 1.0f;
    for (;;)
    {
        for (float t = start; t < end; t += step)
        {
            if (mpController)
                mpController->SetTime(t);
            Transform sample;
            if (mpAnimTransformValue != nullptr)
            {
                AnimatedValueOutput<Transform> output;
                float c = contribution;
                mpAnimTransformValue->ComputeValue(&output, mpController.Get(), t, &c);
                sample = output.mValue;
            }
            Vector3 p = sample.mTrans;
            Quaternion r = sample.mRot;
            if (parent != nullptr)
            {
                const Transform& world = parent->GetGlobalTransform();
                p = world.mTrans + RotateVector(p, world.mRot);
                r = world.mRot * r;
            }
            const Vector3 l = RotateVector(targetPoint - p, r.Conjugate());
            const float pen = l.z > 0.0f ? 0.0f : -1000000.0f;
            const float dist = std::sqrt(l.x * l.x + l.y * l.y + pen * pen);
            if (dist < bestAnyDist)
            {
                bestAnyDist = dist;
                bestAny = t;
            }
            // Only a time nearer than the best framed one so far needs the frustum test.
            if (!(dist < bestInsideDist))
                continue;
            bool inside = true;
            for (const NavCamPlane& plane : planes)
                inside = inside && Dot(plane.n, l) + plane.d >= 0.0f;
            if (inside)
            {
                bestInsideDist = dist;
                bestInside = t;
            }
        }
        if (bestInside == kNavCamNoTime)
            return std::min(std::max(bestAny, mAnimationMinTime), mAnimationMaxTime);
        // The next pass narrows around the best time. The bounds come out crossed (the start is
        // capped by the length, the end floored at 0), as the stored cameras were tuned with.
        start = std::min(bestInside - step, mpNavAnimation->mLength);
        end = std::max(bestInside + step, 0.0f);
        step = step * 0.1f;
        if (!(step > 0.0001f))
            break;
    }
    return std::min(std::max(bestInside, mAnimationMinTime), mAnimationMaxTime);
}

void NavCam::Update()
{
    if (mbLocked || !mpAgent)
        return;
    if (mMode.mVal == eNone)
    {
        if (mpController)
            mpController->Stop();
        return;
    }
    Scene* scene = mpAgent->GetScene();
    if (!mbTargetResolved)
    {
        mpTarget = nullptr;
        if (mTargetAgentName.length() > 0)
        {
            mpTarget = FindAgentInScene(Symbol(mTargetAgentName), scene, false);
            if (mpTarget.Get() == nullptr)
                EngineLog(LogLevel::Ordinary, nullptr, "NavCam: no target agent %s\n", mTargetAgentName.c_str());
        }
        mbTargetResolved = true;
        if (mbResetOnActivate)
            mbResetPending = true;
    }
    if (scene == nullptr || !scene->IsActive() || scene->GetTimeScale() <= 0.0f)
        return;
    Ptr<Node> node(mpAgent->GetNode());
    Camera* camera = GetCamera();
    if (!node || camera == nullptr)
        return;
    if (!mbAlwaysActive && scene->GetCamera() != camera)
        return;

    // The target point, with the target brought up to date for this frame first.
    Agent* target = mpTarget.Get();
    Vector3 targetPoint;
    if (target != nullptr && target->GetNode() != nullptr)
    {
        RefreshNavCamAgent(target, AnimationManager::eApply_Skeleton);
        Node* targetNode = mTargetNodeName.length() > 0 ? target->FindNodeAttachment(Symbol(mTargetNodeName)) : nullptr;
        if (targetNode == nullptr)
            targetNode = target->GetNode();
        const Transform& world = targetNode->GetGlobalTransform();
        targetPoint = world.mTrans + RotateVector(mTargetOffset, world.mRot);
    }

    const bool allowDamping = mbResetOnActivate ? !mbResetPending : true;
    const Vector3 s = camera->WorldPosToScreenPos(targetPoint);
    const bool needsMove = mbResetPending || s.x < mHorizontalTriggerPercentage ||
                           s.x > 1.0f - mHorizontalTriggerPercentage || s.y < mVerticalTriggerPercentage ||
                           s.y > 1.0f - mVerticalTriggerPercentage;

    const int32_t mode = mMode.mVal;
    bool placeAlways = false;
    if (mpController)
    {
        if (mode == eAnimation_Track || mode == eAnimation_Pos_ProceduralLookAt)
        {
            mpController->Play();
            mAnimationTime = FindBestAnimationTime(targetPoint);
            PropertySet* props = mpAgent->GetAgentProps();
            if (props != nullptr)
                props->SetKeyValue(PropertyKeys::NavCamAnimationTime, mAnimationTime);
            mpController->SetTime(mAnimationTime);
            if (props != nullptr)
                props->SetKeyValue(PropertyKeys::NavCamAnimationTime, mAnimationTime);
        }
        else if (mode == eAnimation_Time)
        {
            if (mpNavAnimation == nullptr)
                return;
            mAnimationTime = std::max(mAnimationTime, mAnimationMinTime);
            mAnimationTime = mAnimationTime >= mAnimationMaxTime ? mAnimationMaxTime : mAnimationTime;
            mpController->Play();
            mpController->SetTime(mAnimationTime);
            if (PropertySet* props = mpAgent->GetAgentProps())
                props->SetKeyValue(PropertyKeys::NavCamAnimationTime, mAnimationTime);
            placeAlways = true;
        }
        else
        {
            mpController->Play();
        }
    }
    if (!placeAlways && !needsMove && !mbMoving)
        return;

    float fov = camera->GetFOV() * camera->GetFOVScale();
    if (mpAnimFOVValue != nullptr)
        fov = SampleFOV(mpAnimFOVValue, fov, mpController.Get());

    // The wanted position p and the sampled rotation r.
    const Transform& cameraWorld = node->GetGlobalTransform();
    Vector3 p = Dot(mHomePos, mHomePos) > 0.0001f ? mHomePos : cameraWorld.mTrans;
    Quaternion r;
    Quaternion locationRotation;
    bool locationFound = false;
    const bool targetLive = target != nullptr && target->GetNode() != nullptr;
    auto orbitPosition = [&]() {
        const Vector3 o = PolarToVector3(mOrbitPos);
        const Transform& targetWorld = target->GetNode()->GetGlobalTransform();
        if (!mbOrbitRelative)
            return o + targetWorld.mTrans;
        return targetWorld.mTrans + RotateVector(o + mTargetOffset, targetWorld.mRot);
    };
    const bool sampled = mpNavAnimation != nullptr && mpAnimTransformValue != nullptr && mpController;
    switch (mode)
    {
    case eLookAt:
        // The local translation: for a camera under a parent this is not its world position.
        p = node->mLocalXform.mTrans;
        break;
    case eOrbit:
        if (targetLive)
            p = orbitPosition();
        break;
    case eAnimation_Track:
    case eAnimation_Pos_ProceduralLookAt:
    case eAnimation_Time:
        if (sampled && (mode == eAnimation_Time || targetLive))
        {
            const Transform t =
                SampleNavTransform(mpAnimTransformValue, mpController.Get(), mpController->mEffectiveTime, 1.0f);
            r = t.mRot;
            p = t.mTrans;
        }
        break;
    case eScenePosition:
    {
        p = Vector3();
        PropertySet* props = mpAgent->GetAgentProps();
        const LocationInfo* info =
            props != nullptr ? props->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo) : nullptr;
        if (info != nullptr)
        {
            p = info->mInitialLocalTransform.mTrans;
            locationRotation = info->mInitialLocalTransform.mRot;
            locationFound = true;
        }
        break;
    }
    case eDynamicConversationCamera:
        if (Agent* reference = FindAgentInScene(Symbol(mDynConvReferenceAgent), scene, false))
        {
            Vector3 d = reference->GetWorldPosition() - targetPoint;
            d.Normalize(mDynConvDistance);
            p = targetPoint + d;
        }
        break;
    default: break;
    }

    const float frameScale = scene->IsActive() ? scene->GetTimeScale() : 0.0f;
    float t = frameScale * FrameTimer::GetFrameDelta() * mDampenValue;
    const bool damp = allowDamping && t > 0.0f;
    t = std::min(t, 1.0f);

    bool positionSettled = true;
    Vector3 placed = p;
    if (damp)
    {
        const Vector3 c = node->mLocalXform.mTrans;
        placed = c + (p - c) * t;
        positionSettled = (p - placed).Length() < mMinMoveAmount;
    }

    Quaternion q;
    auto lookAt = [&]() {
        const Vector3 keptPosition = node->GetGlobalTransform().mTrans;
        const Quaternion keptRotation = node->GetGlobalTransform().mRot;
        node->SetWorldPosition(placed, false);
        node->LookAt(targetPoint);
        q = node->GetGlobalTransform().mRot;
        node->SetWorldRotation(keptRotation, false);
        node->SetWorldPosition(keptPosition, false);
    };
    switch (mode)
    {
    case eLookAt:
        if (mpController)
            mpController->Play();
        lookAt();
        break;
    case eOrbit:
        if (targetLive)
        {
            placed = orbitPosition();
            lookAt();
        }
        break;
    case eAnimation_Track:
        if (mpNavAnimation != nullptr)
            q = r;
        break;
    case eAnimation_Time:
        if (mpNavAnimation != nullptr && mpAnimTransformValue != nullptr)
            q = r;
        break;
    case eAnimation_Pos_ProceduralLookAt:
    case eDynamicConversationCamera: lookAt(); break;
    case eScenePosition:
        if (locationFound)
            q = locationRotation;
        break;
    default: break;
    }

    bool rotationSettled = true;
    if (damp)
    {
        Quaternion damped;
        SlerpInto(node->mLocalXform.mRot, q, t, damped);
        // Rounding can carry the dot product of two unit rotations past 1.
        const float dot = std::clamp(damped.Dot(q), -1.0f, 1.0f);
        const float angle = std::acos(dot) * 2.0f * kNavCamDegreesPerRadian;
        rotationSettled = angle < mMinRotateAmount || angle > 360.0f - mMinRotateAmount;
        q = damped;
        if (mpAnimFOVValue != nullptr && mpFOVValue != nullptr)
        {
            mpFOVValue->mValue = fov;
            const float base = camera->GetFOV() * camera->GetFOVScale();
            fov = base + (fov - base) * t;
            mpFOVValue->mValue = fov;
        }
    }

    if (mpTransformValue != nullptr)
        mpTransformValue->mValue = Transform(q, placed);

    bool fovSettled = true;
    if (mpAnimFOVValue != nullptr && damp)
    {
        const float base = camera->GetFOV() * camera->GetFOVScale();
        fov = base + (fov - base) * 0.9f;
        fovSettled = std::fabs(base - fov) < 0.6f;
    }
    if (mpFOVValue != nullptr)
        mpFOVValue->mValue = fov;

    mbMoving = !(rotationSettled && positionSettled && fovSettled);

    if (mbResetPending)
        RefreshNavCamAgent(mpAgent.Get(), AnimationManager::eApply_All);
}
