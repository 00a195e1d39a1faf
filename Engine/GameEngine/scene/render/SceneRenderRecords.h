#pragma once

// The records that lights keep in their scene: the light instance is scene/light/LightInstance.h's.
// STAND-IN for the others, until the lighting subsystem lands: the least the scene's registry needs
// of them (render objects are RenderObjectInterface.h's). A light group has a name, its lights in the
// order they joined, its shadow-casting lights and the shadow-layer index and mask the scene gives
// it. Their owners replace these with the full records (same names) and keep the scene's calls.

#include <cstdint>
#include <set>
#include <vector>

#include "core/geometry/Plane.h"
#include "core/geometry/Sphere.h"
#include "core/math/Matrix4.h"
#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightManager.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Scene;
struct EnvLightData;

class LightGroup : public ListNode<LightGroup>
{
public:
    explicit LightGroup(Scene* pScene, const Symbol& name) : mpScene(pScene), mName(name) {}

    // The light joins at the end of the list (and the shadow-casting set when it casts shadows).
    void AddLight(LightInstance* pLight);
    void RemoveLight(LightInstance* pLight);
    // A light of the group changed at the level (1 appearance, 2 reach or rank, 3 kind or on/off
    // state): at 3 its place among the shadow-casting lights is brought up to date.
    void OnLightChanged(int32_t level, LightInstance* pLight);

    Scene* mpScene;
    Symbol mName;
    std::vector<LightInstance*> mLights;
    // The group's lights that cast shadows (ordered by address, like a set of pointers).
    std::set<LightInstance*> mShadowCastingLights;
    int32_t mShadowLayerIndex = -1;
    uint32_t mShadowLayerMask = 0;
};

// One set of shadow-casting lights shared by the light groups that map to it.
struct ShadowLayer
{
    std::set<LightInstance*> mLights;
};

// STAND-IN for the mesh render object, as far as automatic focus reads it: a render object with a
// world-space bounding sphere.
class RenderObject_Mesh : public RenderObjectInterface
{
public:
    Sphere mWorldBoundingSphere;
};

// STAND-IN for the text render object, an object of its agent's node (empty name): what a change
// of the text settings does to it. Its layout is marked dirty and forgets its page count.
class RenderObject_Text2
{
public:
    void InvalidateLayout()
    {
        mbLayoutDirty = true;
        mCachedPageCount = 0;
    }

    bool mbLayoutDirty = false;
    int32_t mCachedPageCount = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_Text2>)
{
    return "RenderObject_Text2";
}
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_Text2>();

// STAND-IN for the viewport render object's record in its scene: the agent it belongs to.
class RenderObject_Viewport : public ListNode<RenderObject_Viewport>
{
public:
    explicit RenderObject_Viewport(Agent* pAgent = nullptr) : mpAgent(pAgent) {}
    virtual ~RenderObject_Viewport() = default;

    Agent* mpAgent;
};

// STAND-IN for the lighting subsystem's render-texture listener: told when a rendered frame ends.
class RenderTextureListener : public ListNode<RenderTextureListener>
{
public:
    virtual ~RenderTextureListener() = default;
    virtual void OnRenderFrameEnded() { ++mFramesEnded; }

    int32_t mFramesEnded = 0;
};

// What automatic focus needs of a camera: its far clip, the six planes of its view-projection
// frustum (a point inside has n.p + d >= 0 for each) and its view matrix (row vectors times matrix).
struct CameraFocusView
{
    float mFarClip = 0.0f;
    Plane mFrustum[6];
    Matrix4 mView;
};
