#pragma once

// STAND-IN for the camera module's Camera: the least that camera layers use. A camera is weakly
// referable, belongs to an agent, and is told when it becomes or stops being its scene's active
// camera. The camera module replaces it with the full camera (projection, keys, "Camera Push").

#include "core/object/WeakPtr.h"
#include "meta/MetaFwd.h"

class Agent;

class Camera : public WeakPointerID
{
public:
    explicit Camera(Agent* pAgent = nullptr) : mpAgent(pAgent) {}

    Agent* GetAgent() const { return mpAgent; }
    virtual void SetActive(bool bActive) { mbActive = bActive; }
    bool IsActive() const { return mbActive; }

    Agent* mpAgent = nullptr;
    bool mbActive = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Camera>) { return "Camera"; }
template <>
MetaClassDescription* GetMetaClassDescription<Camera>();
