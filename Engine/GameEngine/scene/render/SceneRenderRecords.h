#pragma once

// STAND-IN for the records that lights keep in their scene, until the lighting subsystem lands:
// the least the scene's registry needs of them (render objects are RenderObjectInterface.h's). A light instance has
// list links, the names of its light groups and whether it casts shadows; a light group has a name, its shadow-casting
// lights and the shadow-layer index and mask the scene gives it. Their owners replace these with the full records (same
// names) and keep the scene's calls.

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
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Scene;
struct EnvLightData;

class LightInstance : public ListNode<LightInstance>
{
public:
    virtual ~LightInstance() = default;

    // Marks the light changed: the words given since the light last refreshed, and how often.
    void Invalidate(uint32_t flags)
    {
        mInvalidFlags |= flags;
        ++mInvalidateCount;
    }

    // Whether the point lies in the light's range widened by the margin (the edge counts as in).
    static bool IsPointInRange(const Vector3& point, float margin, const EnvLightData& light);
    // Whether the sphere meets the light's cone: within range, and inside the cone or within its
    // radius of the cone's side.
    static bool IsSphereInCone(const Vector3& centre, float radius, const EnvLightData& light);

    std::vector<Symbol> mGroupNames;
    bool mbCastsShadows = false;
    uint32_t mInvalidFlags = 0;
    int32_t mInvalidateCount = 0;
};

class LightGroup : public ListNode<LightGroup>
{
public:
    explicit LightGroup(Scene* pScene, const Symbol& name) : mpScene(pScene), mName(name) {}

    Scene* mpScene;
    Symbol mName;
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

// STAND-IN for the lighting subsystem's light manager: made for one scene on its first request.
class LightManager
{
public:
    explicit LightManager(Scene* pScene) : mpScene(pScene) {}
    // Shuts down the tiles still registered: their agents outlived the scene's own clean-up.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // The scene's environment tiles, in the order they were set up.
    void AddEnvironmentTile(EnvironmentTile* pTile) { mEnvironmentTiles.AddTail(pTile); }
    void RemoveEnvironmentTile(EnvironmentTile* pTile) { mEnvironmentTiles.Remove(pTile); }
    const LinkedList<EnvironmentTile, 0>& GetEnvironmentTiles() const { return mEnvironmentTiles; }

    // Reports the scene's lights on the console (level 0, no category): a count line naming the
    // scene, then one line per light with its light groups and whether it casts shadows.
    void DumpLightInfo() const;

    Scene* mpScene;
    LinkedList<EnvironmentTile, 0> mEnvironmentTiles;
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
