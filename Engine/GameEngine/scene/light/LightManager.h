#pragma once

// LightManager: the registry of one scene's light environment. The agent modules of the light
// environment (environment lights, tiles, light probes, environments, cinematic lights and rigs)
// and the render objects' light-environment assignments register here, so that they find one
// another and so that the frame's light list can be built from the registered lights: each frame it
// culls the point and spot lights against the frame's views, ranks them, caps their number, gives
// each a slot in the shaders' light tables and packs them into the light table. Made by the scene on
// its first request; main thread only.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "render/LightInternalData.h"
#include "render/QXEffectParameterBuffer.h"

class CinematicLight;
class CinematicLightRig;
class EffectParameterGroup;
class EnvLightLocalShadowCache;
struct FrameLightRecord;
class Environment;
class EnvironmentLight;
class EnvironmentTile;
class LightEnvAssignment;
class LightProbe;
struct QXLightEnvGroupInstance;
class LinearHeap;
class RenderFrameUpdateList;
class Scene;
struct LightEnvironmentArgs;
struct SceneLightFrameData;
struct ShadowFrameArgs;

// One frame's record of the light environment (a ring of 32 per scene).
struct LightEnvFrameStats
{
    int32_t mLightsDisplayed = 0;
    int32_t mHiddenLights = 0;
    int32_t mShadowMapsRendered = 0;
    int32_t mShadowedLights = 0;
    float mTexelsRendered = 0.0f; // shadow texels drawn / 256
};

// What the frame light list is built with besides the frame's light data.
struct FrameLightBuildArgs
{
    LinearHeap* mpHeap = nullptr;               // the frame's build heap: the records and the maps
    LinearHeap* mpFrameHeap = nullptr;          // where parameter groups live (null: mpHeap)
    RenderFrameUpdateList* mpUpdates = nullptr; // the frame's update list (null: nothing is packed)
    // What the shadow passes are added with; null: the lights get their channels, slots and groups
    // but no shadow camera, caster or pass is made.
    const ShadowFrameArgs* mpShadowArgs = nullptr;
};

class LightManager
{
public:
    // The light lists by kind: point and spot lights by mobility (static, stationary, moveable),
    // directional key lights, and ambient and directional ambient lights.
    static constexpr int32_t kLocalLightListCount = 3;
    static constexpr int32_t kDirectionalKeyList = 3;
    static constexpr int32_t kAmbientList = 4;
    static constexpr int32_t kEnvironmentLightListCount = 5;
    // Light-environment group bits 0 to 5.
    static constexpr int32_t kGroupCount = 6;
    // Lights one frame may display: the light tables hold 128, the medium one 64 (mode 1).
    static constexpr int32_t kFrameLightLimit = 128;
    static constexpr int32_t kFrameLightLimitMode1 = 64;
    // In mode 1 spot lights take slots 0 to 31 and point lights 32 to 63.
    static constexpr int32_t kMode1SlotsPerKind = 32;
    // The largest stationary light count the scene's baked data may give: the frame's stationary
    // map must fit one page of the build heap (0x80000 bytes).
    static constexpr int32_t kMaxStationaryLightCount = 0x80000 / 4;
    // No light table made yet.
    static constexpr int32_t kNoLightDataQuality = 3;

    // Takes the static shadow textures and the stationary light count from the scene agent's
    // "LightEnv - Internal Data" when it has one.
    explicit LightManager(Scene* pScene);
    // Copies the textures and the two values of the scene's baked light data; a stationary count
    // that cannot be is reported once and taken as 0.
    void TakeSceneInternalData(const QXLightSceneInternalData& data);
    // Shuts down what is still registered: its agents outlived the scene's own clean-up.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Environment lights join the list of their type (and mobility); the assignments of their
    // groups hear of it.
    void AddEnvironmentLight(EnvironmentLight* pLight);
    void RemoveEnvironmentLight(EnvironmentLight* pLight);
    // Tells every assignment registered under one of the light's group bits that the light changed.
    void OnEnvironmentLightChanged(EnvironmentLight* pLight);

    void AddEnvironmentTile(EnvironmentTile* pTile);
    void RemoveEnvironmentTile(EnvironmentTile* pTile);
    const LinkedList<EnvironmentTile, 0>& GetEnvironmentTiles() const { return mTiles; }

    void AddLightProbe(LightProbe* pProbe);
    void RemoveLightProbe(LightProbe* pProbe);
    void AddEnvironment(Environment* pEnvironment);
    void RemoveEnvironment(Environment* pEnvironment);

    void AddCinematicLight(CinematicLight* pLight);
    void RemoveCinematicLight(CinematicLight* pLight);
    // The first registered cinematic light whose agent has the name, or null.
    CinematicLight* FindCinematicLight(const Symbol& name) const;
    void AddCinematicLightRig(CinematicLightRig* pRig);
    void RemoveCinematicLightRig(CinematicLightRig* pRig);
    // The first registered rig with the name, or null.
    CinematicLightRig* FindCinematicLightRig(const Symbol& name) const;

    // An assignment joins the list of its group index (0 to 5); others join none.
    void AddAssignment(LightEnvAssignment* pAssignment);
    void RemoveAssignment(LightEnvAssignment* pAssignment);
    // A render object's assignment joins the head of the list of its group (mGroup 0 to 5; others
    // join none), and leaves it again.
    void RegisterAssignment(QXLightEnvGroupInstance* pAssignment);
    void UnregisterAssignment(QXLightEnvGroupInstance* pAssignment);
    QXLightEnvGroupInstance* GetAssignmentHead(int32_t group) const;

    // Clears every assignment, then shuts down every probe, tile, environment, environment light,
    // cinematic light and rig (each leaves its list as it does). Safe to repeat.
    void Shutdown();

    // Reports the scene's lights on the console (level 0, no category): a count line naming the
    // scene, then one line per light with its light groups and whether it casts shadows; then the
    // names of the point and spot lights that hold a local shadow cache (DumpShadowCacheNames).
    void DumpLightInfo() const;
    // One console line per point or spot light with a local shadow cache, naming its agent.
    void DumpShadowCacheNames() const;

    // The render step of the scene's light environment for one frame: the view and tile tables, the
    // shadow views' parent, key lights, the frame light list with the local shadows, ambient light and
    // environments per group, the groups' uniform blocks and parameter groups, the clustering and the
    // frame's statistics (LightManagerRenderStep.h).
    void RenderLightEnvironment(SceneLightFrameData& data, const LightEnvironmentArgs& args);
    // Step 10: one element of mpLightEnvBuffer per group, second group and tile of each group.
    void FillLightEnvironmentBlocks(SceneLightFrameData& data, const LightEnvironmentArgs& args);

    // The frame light list of the frame's light data: the stationary map, the visible point and spot
    // lights ranked and capped (the hidden ones after them), their light slots, the light table
    // (re)made for the light quality and filled, and the light-environment parameter group. The
    // data's mode, light quality and view table must be set.
    void BuildFrameLights(SceneLightFrameData& data, const FrameLightBuildArgs& args);
    // Takes the lights of one local light list (0 static, 1 stationary, 2 moveable) into the frame's
    // records: a light seen by a view as the next visible record, any other from the end backwards.
    void AddVisibleLights(SceneLightFrameData& data, int32_t listIndex);
    // The light slots of the ranked visible records by the data's mode; in mode 1 the lights that
    // find no slot leave the visible list.
    void AssignLightSlots(SceneLightFrameData& data);
    // The shadows of the frame lights: stationary channels, the stationary map, shadow cameras and
    // casters, shadow-cache slots and per-slice lists, the groups' light lists and bits, the frame
    // light bounds, the stencil values of the shadow groups, then the local shadow passes.
    void PrepareLocalLightShadows(SceneLightFrameData& data, const FrameLightBuildArgs& args);
    // The light's place in the shadow cache: in mode 0 a slot of the level its shadow area asks for
    // (point: 4 pi r^2, spot: pi (r tan(outer / 2))^2) and its softness in texels of the slot, in
    // modes 1 and 2 a whole slice. A slot that was free, or a changed edge or softness, tells the
    // light's assignments and resets its shadow. The slot's edge, 0 without one.
    int32_t AssignShadowCacheSlot(const SceneLightFrameData& data, FrameLightRecord& record,
                                  EnvLightLocalShadowCache& cache);
    // Gives the record's light one of the four stationary channels (true at once when it has one):
    // the first whose group mask shares no bit with the light's groups and none of whose lights
    // overlaps it. False when every channel refuses.
    static bool AssignStationaryChannel(SceneLightFrameData& data, int32_t record);
    // One-bit stencil groups for the count of shadow groups (5 up to 5 groups ... 0 from 17), and the
    // stencil value of the shadow group of the index.
    static int32_t ShadowStencilBitCount(int32_t shadowGroups);
    static uint32_t ShadowStencilValue(int32_t index, int32_t bitCount);
    // The group's parameter group for a drawing object, its stencil flags ORed into `flags`: group
    // g's own, or with the per-tile switch the tile's (entry 0 for no tile) when the tile is in the
    // table, else the group's second one. Null for a group outside 0 to 16.
    static EffectParameterGroup* GetGroupParameters(const SceneLightFrameData& data, uint32_t& flags,
                                                    const EnvironmentTile* tile, int32_t group, bool bPerTile);
    // 0 for no tile, the tile's index in the frame's tile table, -1 when it is not there.
    static int32_t FindTileIndex(const SceneLightFrameData& data, const EnvironmentTile* tile);
    // Per light-environment group: the chains of its visible stationary and moveable frame lights
    // (in rank order) and its environment light, the first active directional key light of the group.
    void LinkGroupLights(SceneLightFrameData& data);

    // The stationary light count of the scene's baked data, 0 when it gave none or a count that
    // cannot be (negative, or beyond kMaxStationaryLightCount).
    int32_t GetStationaryLightCount() const { return mInternalValues[0]; }
    QXEffectParameterBuffer* GetLightDataBuffer() const { return mpLightDataBuffer.Get(); }

    Scene* mpScene;
    Handle<QXTexture> mhStaticShadowTextures[QXLightSceneInternalData::kQualityCount];
    int32_t mInternalValues[2] = {0, 0};
    int32_t mLightDataQuality = kNoLightDataQuality;
    Ptr<QXEffectParameterBuffer> mpLightDataBuffer;
    Ptr<QXEffectParameterBuffer> mpLightEnvBuffer;
    LinkedList<LightProbe, 0> mLightProbes;
    LinkedList<LightEnvAssignment, 0> mAssignmentLists[kGroupCount];
    QXLightEnvGroupInstance* mpAssignmentHeads[kGroupCount] = {};
    LinkedList<EnvironmentTile, 0> mTiles;
    LinkedList<Environment, 0> mEnvironments;
    LinkedList<EnvironmentLight, 0> mLightLists[kEnvironmentLightListCount];
    LinkedList<CinematicLight, 0> mCinematicLights;
    LinkedList<CinematicLightRig, 0> mCinematicLightRigs;
    int32_t mLocalLightCount = 0;
    static constexpr int32_t kFrameStatsCount = 32;
    int32_t mFrameStatsIndex = 0;
    LightEnvFrameStats mFrameStats[kFrameStatsCount];
};
