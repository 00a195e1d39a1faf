#pragma once

// EnvironmentLight: the agent module ("module_env_light.prop", keys "EnvLight - Type" and siblings)
// of the lights of the light environment: point, spot, directional key, ambient and directional
// ambient lights. The light mirrors its agent's keys into its light data record, sits in the scene
// light manager's list of its type (and mobility) and tells the manager of every change that alters
// lighting, follows its agent's node, owns its shadow cache (made on demand by the shadow code) and
// belongs to the nearest environment tile above its node, whose agent's "Runtime: Visible" switches
// it. Lives in its agent's node's objects, which destroy it with the agent. Main thread only.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "render/LightInternalData.h"
#include "resources/Handle.h"
#include "scene/agent/NodeListener.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/render/EnvLightData.h"

class Agent;
class EnvLightCascadeShadowCache;
class EnvLightLocalShadowCache;
class EnvLightShadowCacheBase;
class EnvironmentTile;
class LightManager;
class Node;
class Scene;

// "EnvLight - Shadow Type".
enum : int32_t
{
    eLightEnvShadowType_None = 0,
    eLightEnvShadowType_Static = 1,
    eLightEnvShadowType_Dynamic = 2,
};

class EnvironmentLight : public NodeListener, public ListNode<EnvironmentLight, 0>
{
public:
    // Switch 0x2 of the light data: the light's tile is visible (set while it has none).
    static constexpr uint32_t kSwitchTileVisible = EnvLightData::kStateValid;
    static constexpr uint32_t kSwitchLODBits = QXLightEnvLOD::eAll;

    EnvironmentLight();
    // Takes the settings, the baked data and the scene, agent, tile and light-manager pointers; the
    // copy is bound to nothing, registered nowhere, listens to no node and has no shadow cache (a
    // cache has one owning light).
    EnvironmentLight(const EnvironmentLight& other);
    EnvironmentLight& operator=(const EnvironmentLight&) = delete;
    // Shuts the light down; the baked data's texture handles go with it.
    ~EnvironmentLight() override;

    // Binds to the agent: its scene's light manager, the tile above its node, the node's world
    // placement and notifications, then one key callback per module key, all values delivered.
    void Init(Agent* pAgent);
    // Destroys the shadow cache, leaves the tile, the agent's keys, the node and the light manager.
    // Safe to repeat.
    void Shutdown();

    // Node moved: copies the new world placement and announces; a local shadow cache is reset, fully
    // for the node's own notification (no source), else only its per-frame part.
    void OnNodeInvalidated(Node* pSource) override;
    // Node re-parented: finds its tile again and follows the new tile's visibility.
    void OnNodeParentChanged() override;

    // The shadow cache of the light's kind, made on first request; null for a light without
    // shadows or of a kind that has none.
    EnvLightLocalShadowCache* GetLocalShadowCache();
    EnvLightCascadeShadowCache* GetCascadeShadowCache();
    void DestroyShadowCache();
    // Empties the cache's per-frame part; a full reset also empties the rest and releases its
    // shadow texture. Only local caches hold a reset state; others and null are ignored.
    static void ResetShadowState(EnvLightShadowCacheBase* pCache, bool bFull);

    // The agent's name, or the empty symbol without an agent.
    Symbol GetName() const;
    Symbol GetAgentName() const { return GetName(); }
    // The tile while it is still registered with the light manager, else null (a tile that went
    // away without telling the light is never reached through it).
    EnvironmentTile* GetTile() const;

    // Key callbacks, one per module key ("EnvLight - Type" ...), and the tile's "Runtime: Visible".
    // Each does nothing when the value equals the stored one.
    void SetInternalData(const QXLightEnvInternalData& value);
    void SetType(EnumQXLightEnvType value);
    void SetMobility(EnumQXLightEnvMobility value);
    void SetColor(const Color& value);
    void SetIntensity(float value);
    void SetIntensityDimmer(float value);
    void SetIntensityDiffuse(float value);
    void SetIntensitySpecular(float value);
    void SetNPRBanding(float value);
    void SetNPRBandThresholds(const Vector3& value);
    void SetRadius(float value);
    void SetWrap(float value);
    void SetOpacity(float value);
    void SetPriority(int32_t value);
    // Clamped to [0.00001, 10].
    void SetDistanceFalloff(float value);
    // Degrees, clamped to [0.1, 179], stored in radians.
    void SetSpotAngleInner(float value);
    void SetSpotAngleOuter(float value);
    void SetShadowType(EnumQXLightEnvShadowType value);
    void SetShadowQuality(EnumQXLightEnvShadowQuality value);
    // Clamped to [0, 100].
    void SetShadowSoftness(float value);
    void SetShadowNearClip(float value);
    void SetShadowDepthBias(float value);
    void SetShadowGobo(const Symbol& value);
    void SetGroups(FlagsQXLightEnvGroupSet value);
    void SetEnabled(bool value);
    void SetEnabledGroup(bool value);
    void SetLODActive(QXLightEnvLOD value);
    void SetLODBehavior(EnumQXLightEnvLODBehavior value);
    void SetHBAOParticipation(EnumHBAOParticipationType value);
    void SetTileVisible(bool value);

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    EnvironmentTile* mpTile = nullptr;
    LightManager* mpLightManager = nullptr;
    // What the frame copies of the light each frame: the keys' values, the world placement and the
    // switches (0x1 enabled, 0x2 tile visible, 0x4 enabled in its group, 0x70000 the LOD bits).
    EnvLightData mData;
    Symbol mShadowGobo;
    int32_t mHBAOParticipation = 0;
    QXLightEnvInternalData mInternalData;
    // Owned; made on demand by the shadow code.
    EnvLightShadowCacheBase* mpShadowCache = nullptr;

private:
    // Tells the assignments of the light's groups that it changed.
    void Announce();
    // A point or spot light with shadows resets its local cache fully.
    void ResetShadows();
    bool IsLocalShadowCaster() const;
    void Register();
    void Unregister();
    // Removes this light's callbacks from the tile agent's keys and forgets the tile.
    void DetachFromTile();
    // Takes the tile and follows its "Runtime: Visible" (visible without a tile).
    void AttachToTile(EnvironmentTile* pTile);
    void SetSwitch(uint32_t bits, bool on);

    // The tile agent's property set the visibility callback was bound on: reached through its
    // handle, so that the callback is removed even after the tile has gone.
    Handle<PropertySet> mhTileProps;
    // Set by Init: a copy, or a light shut down, unbinds nothing.
    bool mbBound = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<EnvironmentLight>)
{
    return "EnvironmentLight";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<EnvironmentLight>();
