#pragma once

// A scene: a resource that lists agents by name, each with its own scene properties, and that,
// while open, owns those agents. Open scenes are kept in one process-wide list in ascending render
// order (equal orders keep their arrival order); a scene's agent priority ranks its agents in the
// process-wide name index.
//
// Scenes are not counted (Ptr<Scene> keeps nothing alive). Main thread only.

#include <cstdint>
#include <map>
#include <vector>


#include "core/object/Flags.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;

class Scene : public WeakPointerID, public ListNode<Scene>
{
public:
    // One agent name of the scene: the living agent (or null), its scene properties, and its
    // runtime set, which outlives the agent.
    struct AgentInfo : public ListNode<AgentInfo>
    {
        Ptr<Agent> mpAgent;
        String mAgentName;
        Symbol mNameSymbol;
        PropertySet mAgentSceneProps;
        Handle<PropertySet> mhRuntimeProps;
    };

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
    // Moves the named info just before the info whose name equals `before` exactly; nothing when
    // either is missing.
    void MoveAgentInfoBefore(const String& name, const String& before);
    LinkedList<AgentInfo>& GetAgentInfos() { return mAgentList; }
    // The agent of the info named like the scene, or null.
    Agent* GetSceneAgent() const;

    // Creates the agent of an info with its runtime and agent property sets. Null when the info
    // already has an agent or nothing can be allocated.
    Agent* CreateAgentFromInfo(AgentInfo* pInfo, bool bSetupCallbackFlag);

    // Deferred destruction: the agent is destroyed by the next ProcessPendingAgentDeletes (nothing
    // while the scene is being deleted, and an agent is queued once).
    void DestroyAgent(Agent* pAgent);
    void ProcessPendingAgentDeletes();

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

private:
    LinkedList<AgentInfo> mAgentList;
    std::map<uint64_t, AgentInfo*> mAgentIndex;
    // Weak: an agent destroyed meanwhile (with another scene, say) simply drops out.
    std::vector<WeakPtr<Agent>> mPendingAgentDeletes;
};

// Scenes are not counted: a Ptr<Scene> keeps nothing alive.
inline void PtrModifyRefCount(Scene*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<Scene>) { return "Scene"; }
