#pragma once

// What one lit object keeps of one light group: once per update it rates the group's lights at
// the object's bounding sphere and keeps up to four key lights (shaded per pixel, the fourth faded
// by its lead over the fifth), the further point-like lights and the directional lights to fold
// into spherical-harmonic lighting, and three special lights (the nearest local ambient light, the
// shadow light, the nearest lightmap specular light). The group tells its instances when a light
// changes; the instance then is dirty until its owner updates it again.
//
// Held by value in its owner's array. A copy names the same group and holds the same lights but
// starts in no group's instance list (so it is dirty: no change reaches it until its owner attaches
// it), and never unlinks its source; assigning detaches the target first. Moving (the owner's array
// growing or closing a gap) hands the source's place in the group's list to the target.
//
// Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "render/QXGFXResource.h"

class LightGroup;
class LightInstance;
struct Transform;

class LightGroupInstance : public ListNode<LightGroupInstance, 0>
{
public:
    static constexpr int32_t kKeyLightCount = 4;
    // The refresh a new slot or entry starts with, and the least a change of its light raises it to.
    static constexpr float kNewRefresh = 2.0f;
    static constexpr float kChangedRefresh = 5.0f;

    struct KeyLightSlot
    {
        LightInstance* mpLight = nullptr;
        float mStrength = 0.0f; // how much of the light is shaded per pixel, 0 to 1
        float mRefresh = 0.0f;
        bool mbCached = false;
    };

    struct SHLightEntry
    {
        LightInstance* mpLight = nullptr;
        float mRefresh = 0.0f;
        bool mbCached = false;
    };

    LightGroupInstance();
    LightGroupInstance(const LightGroupInstance& other);
    LightGroupInstance(LightGroupInstance&& other) noexcept;
    LightGroupInstance& operator=(const LightGroupInstance& other);
    LightGroupInstance& operator=(LightGroupInstance&& other) noexcept;
    // Leaves its group first.
    virtual ~LightGroupInstance();

    // Leaves the current group (resetting), then joins the given one (null: none).
    void SetLightGroup(LightGroup* pGroup);
    // Leaves the current group and resets; nothing without one.
    void Detach();
    // Empties the key slots, both lists (their storage stays) and the special lights; dirty.
    void Reset();
    // The group cleared its pointer on its way out (the instance is no longer in its list).
    void OnGroupDestroyed();

    // Dirty, and the light's slot or entry (key slots first, then the point list, then the
    // directional list; null: every one) is refreshed at least 5 and loses its cached flag (which
    // marks the instance changed). The level is not used.
    void OnLightChanged(int32_t level, LightInstance* pLight);

    // Rates the group's lights at the bounding sphere moved by the owner's world transform (the
    // radius times `radiusScale`) and stores the key lights, lists and special lights; without a
    // group everything is emptied. Reads "Legacy Light Limits" from the render preferences.
    void UpdateLighting(LightGroup* pGroup, const Transform& world, float radiusScale);
    // The same with the legacy limits given.
    void UpdateLighting(LightGroup* pGroup, const Transform& world, float radiusScale, bool bLegacyLimits);

    // Hands out the light's entry of the point list and removes it (later entries move down);
    // false when the list has none.
    bool TakeSHLight(const LightInstance* pLight, SHLightEntry& entryOut);

    int32_t GetKeyLightCount() const;

    Ptr<QXGFXResource> mpRenderResource[2];
    KeyLightSlot mKeyLights[kKeyLightCount];
    DCArray<SHLightEntry> mSHLights;
    DCArray<SHLightEntry> mSHDirectionalLights;
    LightInstance* mpLocalAmbientLight = nullptr;
    LightInstance* mpShadowLight = nullptr;
    LightInstance* mpLightmapSpecularLight = nullptr;
    LightGroup* mpLightGroup = nullptr;
    Symbol mGroupName;
    Vector3 mBoundingSphereCentre;
    float mBoundingSphereRadius = 0.0f;
    BoundingBox mBoundingBox;
    uint32_t mRenderFlags = 0;
    bool mbChanged = false;
    bool mbDirty = true;
    bool mbSortAllKeyLights = false;

private:
    // Every field but the list links, the group pointer and the GPU resources.
    void CopyLighting(const LightGroupInstance& other);
    void TakeGroupPlace(LightGroupInstance& other);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LightGroupInstance>)
{
    return "LightGroupInstance";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LightGroupInstance::SHLightEntry>)
{
    return "LightGroupInstance::SHLightEntry";
}
// Objects only: no members, never stored member by member.
template <>
MetaClassDescription* GetMetaClassDescription<LightGroupInstance>();
template <>
MetaClassDescription* GetMetaClassDescription<LightGroupInstance::SHLightEntry>();

#define CONTAINER_LIST "scene/light/LightGroupContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// The two descriptions and their arrays, for the scene layer's start-up.
void RegisterLightGroupTypes();
