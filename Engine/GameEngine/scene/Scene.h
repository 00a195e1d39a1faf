#pragma once

// A scene: a resource that lists agents by name, each with its own scene properties, and that,
// while open, owns those agents. Open scenes are kept in one process-wide list in ascending render
// order (equal orders keep their arrival order); a scene's agent priority ranks its agents in the
// process-wide name index.
//
// Scenes are not counted (Ptr<Scene> keeps nothing alive). Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleLock.h"
#include "resources/HandleLockDescriber.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/SceneAgentQualitySettings.h"
#include "scene/SceneKeyValues.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/SceneRenderRecords.h"

#include "containers/Map.h"

class HandleObjectInfo;
class ParticleManager;
template <int N>
class SoundEventName;
class Scene;
struct lua_State;
using IdleAgentRemap = Map<String, String, std::less<String>>;

// One agent name of a scene: the living agent (or null), its scene properties, and its runtime set,
// which outlives the agent.
struct SceneAgentInfo : public ListNode<SceneAgentInfo>
{
    Ptr<Agent> mpAgent;
    String mAgentName;
    Symbol mNameSymbol;
    PropertySet mAgentSceneProps;
    Handle<PropertySet> mhRuntimeProps;
    // Set when the agent comes from a referenced scene: the scene one level down the reference
    // chain that has an info of this name.
    Handle<Scene> mhReferencedScene;
};

class Scene : public WeakPointerID, public ListNode<Scene>, public SceneKeyValues
{
public:
    using AgentInfo = SceneAgentInfo;
    using AgentQualitySettings = SceneAgentQualitySettings;

    Scene();
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- Open scenes -------------------------------------------------------------------------------
    static LinkedList<Scene>& OpenScenes();
    // The first open scene that is not hidden, or null.
    static Scene* GetBottomScene();
    static Scene* FindScene(const Symbol& name);
    static bool IsSceneOpen(const Symbol& name) { return FindScene(name) != nullptr; }
    // Enters the open list before the first scene of greater render order and marks the scene
    // active (the frame-by-frame open is the scene opener's).
    void InsertIntoOpenScenes();
    void RemoveFromOpenScenes();
    // Re-sorts an active scene in the open list.
    void SetRenderOrder(int32_t order);
    int32_t GetRenderOrder() const { return mRenderOrder; }

    // Brings the agent name index up to date by scene priority, without clearing it first: a name
    // without an entry gets one, an entry of a strictly lower priority is replaced.
    static void SortAgentsByPriority();

    // --- Agent infos -------------------------------------------------------------------------------
    AgentInfo* FindAgentInfo(const Symbol& name) const;
    // The info of that name, created at the end of the list when missing, with the class property
    // set as the parent of its scene properties. Null for an empty name.
    AgentInfo* AddAgentInfo(const String& name, const Handle<PropertySet>& hClassProps);
    // Finds or creates the info: a new one is placed at (orientation, position), transient and
    // visible as asked; an existing one is returned unchanged unless the request is transient, which
    // moves it, marks it transient and gives it the class parents again.
    AgentInfo* CreateAgentInternal(const String& name, const Handle<PropertySet>& hClassProps, const Vector3& position,
                                   const Quaternion& orientation, bool bTransient, bool bHidden,
                                   const IdleAgentRemap* pIdleRemap = nullptr);
    // The info's agent, created (with the script set-up callbacks) and set up when it had none.
    Agent* CreateAgent(const String& name, const Handle<PropertySet>& hClassProps, const Vector3& position,
                       const Quaternion& orientation, bool bTransient, bool bHidden,
                       const IdleAgentRemap* pIdleRemap = nullptr);
    // Renames an info (index, runtime set's cache record, its agent), and the scene with its own info.
    void RenameAgentInfo(const Symbol& oldName, const String& newName);
    void Rename(const String& newName);
    // Destroys the info's agent at once (releasing the info's runtime set as a destroyed agent's),
    // then unlinks and frees the info. An add in progress over frames skips it; nothing for null.
    void DeleteAgentInfo(AgentInfo* pInfo);
    // Moves the named info just before the info whose name equals `before` exactly; nothing when
    // either is missing.
    void MoveAgentInfoBefore(const String& name, const String& before);
    LinkedList<AgentInfo>& GetAgentInfos() { return mAgentList; }
    // The agent of the info named like the scene, or null.
    Agent* GetSceneAgent() const;
    // Whether the info's scene properties say "Scene: Transient" (searching parents).
    static bool IsTransient(AgentInfo& info);

    // Runs the script set-up callbacks of every info's living agent, in list order (each agent's run
    // at most once).
    void CallOnAgentSetupCallbacks();

    // Creates the agent of an info with its runtime and agent property sets. Null when the info
    // already has an agent or nothing can be allocated.
    Agent* CreateAgentFromInfo(AgentInfo* pInfo, bool bSetupCallbackFlag);

    // Deferred destruction: the agent is destroyed by the next ProcessPendingAgentDeletes (nothing
    // while the scene is being deleted, and an agent is queued once).
    void DestroyAgent(Agent* pAgent);
    void ProcessPendingAgentDeletes();

    // --- Duplicates, placement capture, references and preload data ----------------------------------
    // (SceneDuplicateAgent.cpp, SceneAgentPlacement.cpp, SceneReferences.cpp, ScenePreload.cpp)
    struct DuplicateOptions
    {
        String mPrefix;                     // a free name is made from it when none is given
        bool mbCopyAttachments = false;     // agents attached below the source's root are copied too
        bool mbCopySceneProps = false;      // the new info imports the source's scene properties
        bool mbKeepAllClassSets = false;    // every class set, not only the first
        bool mbFollowReferences = false;    // a referenced source takes its class sets from below
        Node* mpTargetNode = nullptr;       // attached there, placed by the source's local transform
        lua_State* mpNamingState = nullptr; // with the index of a function naming the duplicate
        int mNamingFunctionIndex = 0;
    };
    // A new transient agent copied from another; null without a source, a free name or a class set.
    Agent* DuplicateAgent(Agent* pSource, const String& name, const DuplicateOptions& options);
    // Bits of what a capture or restore concerns.
    enum : uint32_t
    {
        eCapture_Location = 0x1,
        eCapture_Visibility = 0x2,
        eCapture_All = 0x0FFFFFFF,
    };
    // Stores the agent's current placement and visibility in its info's scene properties, and puts
    // them back into the agent's runtime set.
    void CaptureAgentInfo(Agent* pAgent, uint32_t mask);
    void RestoreAgent(Agent* pAgent, uint32_t mask);
    void RestoreAllAgents(uint32_t mask);
    // References: scenes whose agents also appear in this scene. False when the scene does not load
    // or is referenced already.
    bool AddReference(const Handle<Scene>& hScene);
    const DCArray<HandleLock<Scene>>& GetReferencedScenes() const { return mReferencedScenes; }
    // Every scene reached through references (this one excluded), each once, cycles included.
    std::vector<Scene*> CollectReferencedScenes();
    // Adds the scenes of the info's reference chain as parents of its scene properties, or takes
    // them off again (so they are never stored).
    void AddReferenceParents(AgentInfo& info);
    void RemoveReferenceParents(AgentInfo& info);
    // The scene's preload data ("<scene name>.preloadpackagerts"), named from the scene when unset.
    const Handle<PreloadPackage::RuntimeDataScene>& GetPreloadData();
    // While the scene is preloadable, asks every object its agents own to preload what it refers
    // to (priority 1); objects whose type has no such operation are left alone.
    void PreloadAgentObjects();

    // --- Opening, adding and removing over frames (SceneOpen.cpp) --------------------------------------
    // A queued add: the scene's address, the script run when it is added, its agent priority, and
    // the set-up-callback and asynchronous flags it is added with.
    struct AddSceneInfo
    {
        ResourceAddress mAddress;
        String mScript;
        int32_t mAgentPriority = 0;
        bool mbCallSetupCallbacks = false;
        bool mbAsync = false;
    };
    // A queued remove: the scene's name, whether over frames, and the script function (a registry
    // reference, -1 for none) called when the scene is gone.
    struct RemoveSceneInfo
    {
        Symbol mName;
        bool mbAsync = false;
        int mCallbackRef = -1;
    };

    // The open request (one; a new one replaces it), the add and remove queues (an address queued
    // for adding once).
    // The name (as a script gave it) only names a missing scene on the console.
    static void RequestOpen(const ResourceAddress& address, const String& script, int32_t agentPriority,
                            const String& name = String());
    static bool HasOpenRequest();
    static void QueueAdd(const ResourceAddress& address, const String& script, int32_t agentPriority,
                         bool bCallSetupCallbacks, bool bAsync);
    static void QueueRemove(const Symbol& name, bool bAsync, int callbackRef);
    static int32_t GetQueuedAddCount();
    // What the next update serves: the open request (false when none), the adds and removes.
    static bool GetOpenRequest(AddSceneInfo& out);
    static const std::vector<AddSceneInfo>& GetQueuedAdds();
    static const std::vector<RemoveSceneInfo>& GetQueuedRemoves();

    // The per-frame scene update (dt: the scaled frame delta).
    static void UpdateAll(float dt);
    // The engine's time scale, which enters the scene time besides the already scaled delta.
    static void SetEngineTimeScale(float scale);
    // Fractions of the frame delta that asynchronous adds and removes may spend per scene.
    static void SetAsyncAddSpeed(float fraction);
    static void SetAsyncRemoveSpeed(float fraction);
    static float GetAsyncAddSpeed();
    static float GetAsyncRemoveSpeed();
    static LinkedList<Scene>& AddingScenes();
    static LinkedList<Scene>& RemovingScenes();

    void CreateAgentsFromInfos();
    void StartAdd(bool bCallSetupCallbacks, bool bAsync, const String& script);
    void FinishOpen();
    void BindAddedAgents();
    void OnAddFinished();
    void StepAsyncAdd();
    void UpdateAsyncAdd(float dt);
    void FinishAsyncAdd();
    void StartAsyncRemove(int callbackRef);
    void StepAsyncRemove();
    void UpdateAsyncRemove(float dt);
    void Delete();
    static void RemoveAllScenes();

    // --- Camera layers (CameraLayers.cpp) -------------------------------------------------------------
    // Legacy mode: a layer per request; shared mode: layers shared by name and counted.
    static void SetLegacyChoreCameraLayers(bool bLegacy);
    static bool IsLegacyChoreCameraLayers();
    // The top camera of the newest layer that has one (cached while it lives), or null.
    Camera* GetCamera();
    // The first-created layer (the scene's own), or null.
    CameraLayer* GetFirstCameraLayer() const { return mCameraLayers.GetTail(); }
    void ActivateCamera(Camera* pCamera);
    void PushCamera(Camera* pCamera);
    void PopCamera(Camera* pCamera);
    CameraLayer* FindOrCreateCameraLayer(const String& name, int64_t ownerToken);
    void ReleaseCameraLayer(const String& name, int64_t ownerToken);
    // The "Active Camera" key: "<layer>:<agent>" or "<agent>".
    void SetActiveCameraFromKey(const String& value);
    // Tells the old camera it is inactive and the new one it is active, and calls the scripts'
    // camera-change callbacks, even when the camera stayed the same.
    void RefreshActiveCamera();
    // The frame of the last camera cut: a move or turn of the active camera past the thresholds.
    int32_t UpdateCameraCut(Camera* pCamera, int32_t frame);
    LinkedList<CameraLayer>& GetCameraLayers() { return mCameraLayers; }
    void DeleteCameraLayers();

    std::vector<String> mCameraChangeCallbacks;
    Vector3 mLastCameraPosition;
    Vector3 mLastCameraForward;
    int32_t miLastCameraCutFrame = 0;
    float mCameraCutPositionThreshold = 0.0f;
    float mCameraCutRotationThreshold = 0.0f;

    // --- Render objects and lights (SceneRenderObjects.cpp) -------------------------------------------
    // Mode 2 at the head, mode 0 appended (the first still listed is the mark), any other mode just
    // before the mark: order = mode 2 newest first, mode 1 in arrival order, mode 0 in arrival order.
    void AddRenderObject(RenderObjectInterface* pObject, int32_t mode);
    void RemoveRenderObject(RenderObjectInterface* pObject);
    // Pushes the bits to every render object, once per frame per bit.
    void MarkRenderObjectsDirty(uint32_t mask);
    // MarkRenderObjectsDirty on every open scene.
    static void AddRenderFlagsToAll(uint32_t mask);
    // LightInstance::Invalidate with the word on every light of every open scene.
    static void InvalidateAllLights(uint32_t flags);
    // Invalidates the layout of every agent's text object.
    static void InvalidateAllTextLayouts();
    void CountRenderObjectKind(int32_t feature, bool bAdd);
    bool HasRenderObjectKind(int32_t feature) const { return mRenderObjectFeatureCounts[feature] > 0; }
    LinkedList<RenderObjectInterface>& GetRenderObjects() { return mRenderObjects; }

    void AddLight(LightInstance* pLight);
    void RemoveLight(LightInstance* pLight);
    const LinkedList<LightInstance>& GetLights() const { return mLights; }
    LightGroup* FindLightGroup(const Symbol& name, bool bCreate);
    void DeleteLightGroups();
    const LinkedList<LightGroup>& GetLightGroups() const { return mLightGroups; }
    void InvalidateLights() { mbShadowLayersDirty = true; }
    // Rebuilds the shadow layers when stale; whether there is at least one.
    bool UpdateShadowLayers();
    const std::vector<ShadowLayer>& GetShadowLayers() const { return mShadowLayers; }
    // The frame was built: bits may be pushed again.
    void EndRenderFrame();

    // --- Managers, viewports, render-texture listeners, focus (SceneRenderManagers.cpp) ------------------
    // Made on first request and owned by the scene.
    LightManager* GetLightManager();
    LightManager* GetLightManagerIfAny() const { return mpLightManager.get(); }
    // Made on first request by the particle layer (null while no particle layer has started).
    ParticleManager* GetParticleManager();
    ParticleManager* GetParticleManagerIfAny() const { return mpParticleManager; }
    // Steps the particle manager (when there is one) by the frame delta times the time scale while
    // the scene is active, by 0 while it is not; a hidden scene's particles stay as they are.
    void UpdateParticles(float frameDelta);
    // Destroys the particle manager (with its buckets); the next request makes a new one.
    void DestroyParticleManager();

    // Walks go from the oldest record to the newest.
    void AddViewport(RenderObject_Viewport* pViewport) { mViewports.AddTail(pViewport); }
    void RemoveViewport(RenderObject_Viewport* pViewport) { mViewports.Remove(pViewport); }
    // Viewports whose agent is not hidden.
    uint32_t CountVisibleViewports() const;
    const LinkedList<RenderObject_Viewport>& GetViewports() const { return mViewports; }
    // The render textures of the scene's materials, oldest first; each ends its frame with the scene.
    void AddRenderTexture(RenderTexture* pTexture);
    void RemoveRenderTexture(RenderTexture* pTexture);
    const LinkedList<RenderTexture>& GetRenderTextures() const { return mRenderTextures; }

    // The meshes whose bounding spheres drive automatic focus.
    void SetAutoFocusObject(RenderObject_Mesh* pMesh, bool bOn);
    // The depth range the focus meshes inside the camera's frustum cover: near starts at the far
    // clip and far at -1, so with no mesh inside they stay so. Either output may be null.
    void GetAutoFocusDepthRange(const CameraFocusView& camera, float* pNear, float* pFar) const;
    // The same for a camera: its far clip, frustum planes and view matrix.
    void GetAutoFocusDepthRange(Camera& camera, float* pNear, float* pFar) const;

    // Render queries combining scene keys with the render settings.
    bool IsLightEnvBakeActive() const;
    bool IsNPRLinesActive() const;
    bool IsRenderFeature6Enabled() const;

    uint32_t mRenderDirtyDone = 0;
    int32_t mRenderObjectFeatureCounts[2] = {0, 0};
    int32_t miShadowLayerSingleBits = 0;
    bool mbShadowLayersDirty = true;

    // --- Property keys (SceneKeys.cpp, SceneKeyQueries.cpp) ----------------------------------------------
    // The setter of key row `Row`: stores the value by the row's rule.
    template <size_t Row, class Arg>
    void OnSceneKey(Arg value);
    // The colour effect: the camera's override while it is on, else the scene's keys.
    bool IsColorEffectEnabled() const { return mbFXColorEnabled || mbCameraColorOverride; }
    const Color& GetColorEffectTint() const { return mbCameraColorOverride ? mCameraColorTint : mFXColorTint; }
    float GetColorEffectOpacity() const { return mbCameraColorOverride ? mCameraColorOpacity : mFXColorOpacity; }
    void SetCameraColorOverrideEnabled(bool bEnabled);
    void SetCameraColorTint(const Color& tint) { mCameraColorTint = tint; }
    void SetCameraColorOpacity(float opacity) { mCameraColorOpacity = opacity; }
    // The agent sound is heard from: the active camera's "Audio Listener Override", else the key's
    // agent, else the agent the listener interface module names (when it exists), else the active
    // camera's agent, else null.
    Agent* GetAudioListenerAgent();
    // The agent sound is placed relative to: the active camera's "Audio Player Origin Override",
    // else the key's agent, else the agent the listener interface module names as player origin
    // (when it exists), else null.
    Agent* GetAudioPlayerOriginAgent();
    // The scene's running clock, kept below six hours.
    float GetRenderTime() const { return mWrappedTime; }

    // Scenes whose agents are being added or removed over frames and are not active yet (or any
    // more) keep their agents out of the name index.
    bool KeepsAgentsOutOfIndex() const { return mbAsync && !mbActive; }

    const String& GetName() const { return mName; }
    void SetName(const String& name) { mName = name; }
    bool IsActive() const { return mbActive; }
    float GetTimeScale() const { return mTimeScale; }
    void SetHidden(bool bHidden) { mbHidden = bHidden; }
    bool IsHidden() const { return mbHidden; }

    bool mbCallSetupCallbacks = false;
    bool mbAsync = false;
    bool mbAgentSetupInProgress = false;
    int32_t mAsyncState = 0;
    float mTimeScale = 1.0f;
    float mSceneTime = 0.0f;
    int32_t miSceneId = 0;
    bool mbActive = false;
    bool mbHidden = false;
    bool mbInputEnabled = true;
    bool mbDeleting = false;
    bool mbPreloadReferences = true;
    String mName;
    Flags mSceneFlags;
    int32_t mRenderOrder = 0;
    int32_t mAgentPriority = 0;
    float mWrappedTime = 0.0f;
    Ptr<Agent> mpSceneAgent;
    AgentInfo* mpNextAgentInfo = nullptr;
    Agent* mpCurrentAgent = nullptr;
    // Agents being set up or removed over frames, chained through the new-agents links.
    LinkedList<Agent, eAgentList_New> mPendingAgents;
    AgentSetupState mAgentSetupState;
    String mAfterAddScript;
    int32_t miRemoveStep = 0;
    int mOnDeleteCallbackRef = -1;
    // The scene's own record, on which the scene holds one reference (SetSceneRecord).
    HandleObjectInfo* mpHandleObjectInfo = nullptr;

    // --- Stored form (SceneSerialize.cpp) ------------------------------------------------------------
    // Scenes this scene keeps loaded.
    DCArray<HandleLock<Scene>> mReferencedScenes;
    // The scene's preload package, named after the scene when it is read.
    Handle<PreloadPackage::RuntimeDataScene> mhPreloadPackage;
    // Appends a record just read at the tail of the agent list and indexes it by its name.
    void AdoptAgentInfo(AgentInfo* pInfo);
    // Frees every record whose scene properties say "Scene: Transient" (searching parents).
    void RemoveTransientAgentInfos();
    // A handle to the cache record the scene was attached to, or an empty handle.
    Handle<Scene> GetSceneHandle() const;
    // Remembers the scene's own record with one reference on it, letting go of the one before
    // (null: none).
    void SetSceneRecord(HandleObjectInfo* pRecord);

    // --- Sound queries (SceneSoundQueries.cpp) -------------------------------------------------------
    // The active camera's own reverb ("Audio Reverb Override") while its resource is there, else the
    // scene's "Scene Audio: Reverb Definition" (empty while the scene's agent has no such key). Not
    // const: finding the active camera refreshes its cache.
    Handle<SoundReverbDefinition> GetReverbDefinition();
    // The scene's "Scene Audio: Snapshot Suite" (empty while the scene's agent has no such key).
    Handle<SoundBusSnapshot::SnapshotSuite> GetSnapshotSuite() const;

    // The agents whose interface modules choose the scene's ambience and its music; written by the
    // modules' set-up, emptied when the module goes (empty: none).
    Symbol mAmbienceAgentName;
    Symbol mMusicAgentName;

    // The scene's "Walk Boxes" (empty while its agent names none).
    const Handle<WalkBoxes>& GetWalkBoxesHandle() const { return mhWalkBoxes; }
    // The snapshot the scene's reverb plays: the active camera's "Audio Reverb Event Snapshot
    // Override" when its event id is set; else the snapshot of the reverb interface module of the
    // scene's reverb agent; else the empty name.
    SoundEventName<1> GetReverbSnapshot();

    // The scene's sound interface agents, by name: written by the set-up of each interface module
    // and emptied when the module goes (empty: none).
    Symbol mReverbAgentName;
    Symbol mListenerAgentName;
    Symbol mSfxAgentName;
    Symbol mEventPreloadAgentName;

private:
    friend struct SceneDescriptionAccess;
    // Unlinks the info from the list and the index and frees it; its agent (if any) forgets it.
    void FreeAgentInfo(AgentInfo* pInfo);
    // The info an agent was created from, else the info of its name.
    AgentInfo* InfoOf(Agent* pAgent) const;

    LinkedList<RenderObjectInterface> mRenderObjects;
    RenderObjectInterface* mpRenderObjectMark = nullptr;
    LinkedList<LightInstance> mLights;
    LinkedList<LightGroup> mLightGroups;
    std::vector<ShadowLayer> mShadowLayers;
    LinkedList<RenderObject_Viewport> mViewports;
    LinkedList<RenderTexture> mRenderTextures;
    std::set<RenderObject_Mesh*> mAutoFocusMeshes;
    std::unique_ptr<LightManager> mpLightManager;
    // Made by the particle layer through its hooks (scene/render/SceneParticleHooks.h); destroyed with the scene.
    ParticleManager* mpParticleManager = nullptr;
    LinkedList<CameraLayer> mCameraLayers; // head: newest
    WeakPtr<Camera> mCachedCamera;
    void RemoveCameraLayer(CameraLayer* pLayer);

    // The scene list this scene is in (open, adding or removing), or null.
    LinkedList<Scene>* mpSceneList = nullptr;
    void LeaveSceneList();
    void JoinSceneList(LinkedList<Scene>& list);

    LinkedList<AgentInfo> mAgentList;
    std::map<uint64_t, AgentInfo*> mAgentIndex;
    // Weak: an agent destroyed meanwhile (with another scene, say) simply drops out.
    std::vector<WeakPtr<Agent>> mPendingAgentDeletes;

    // A new info of that name at the end of the list and in the index; null when out of memory.
    AgentInfo* AppendNewAgentInfo(const String& name);
    // Takes (+1) or releases (-1) one lock on every scene reached through references.
    void ModifyReferenceLocks(int32_t delta);
    // Creates the infos and agents that the referenced scene brings.
    void AddReferencedAgents(const Handle<Scene>& hScene);
    // Turns the older placement keys of an info's scene properties into its location.
    static void ConvertOlderPlacementKeys(AgentInfo& info);
};

// Scenes are not counted: a Ptr<Scene> keeps nothing alive.
inline void PtrModifyRefCount(Scene*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<Scene>)
{
    return "Scene";
}
template <>
MetaClassDescription* GetMetaClassDescription<Scene>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<SceneAgentInfo>)
{
    return "Scene::AgentInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<SceneAgentInfo>();
