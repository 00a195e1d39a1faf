#pragma once

// An agent: a named object placed in a scene (a character, a prop, a camera, the scene itself). It
// owns its root transform node, on which its modules hang as owned objects, and sees its settings
// through a chain of property sets: the transient set, the runtime set (kept by the scene so that
// it outlives the agent), the agent's scene properties and its class property sets. The agent
// property set holds no keys itself: keys created through it land in the runtime set.
//
// Every living agent is in the process-wide list in creation order; agents awaiting their set-up
// are in the new-agents list; and the name index holds, per name, the agent whose scene ranks
// highest (Scene::mAgentPriority; on equal rank the one already there, or the later one when an
// entry must be replaced).
//
// Agents are not counted (Ptr<Agent> keeps nothing alive): an agent lives until DestroyAgent.
// Main thread only.

#include <cstdint>

#include "core/object/Callbacks.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/HandleLock.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

class Scene;
struct SceneAgentInfo;
class ScriptObject; // callers of GetScriptObject include script/host/ScriptObject.h

// The lists an agent is linked in: every agent; the agents awaiting set-up (or, during an
// asynchronous add or remove, its scene's pending agents); the agents of one name.
enum : int
{
    eAgentList_All = 0,
    eAgentList_New = 1,
    eAgentList_SameName = 2,
};

class Agent : public WeakPointerID,
              public ListNode<Agent, eAgentList_All>,
              public ListNode<Agent, eAgentList_New>,
              public ListNode<Agent, eAgentList_SameName>
{
public:
    // A new agent from the "Agent" pool with its root node, entered in the registries (the name
    // index only when its scene allows and outranks the name's entry). Null when the pool or the
    // node pool is exhausted.
    static Agent* Create(const String& name, Scene* pScene, bool bSetupCallbackFlag);

    // The name index: the agent of that name whose scene ranks highest, or null.
    static Agent* FindAgent(const Symbol& name);

    // Every living agent in creation order, and the agents awaiting their set-up.
    static LinkedList<Agent, eAgentList_All>& AllAgents();
    static LinkedList<Agent, eAgentList_New>& NewAgents();

    // Process-wide delegates called with every agent that is destroyed (before its own).
    static Callbacks& AgentDestroyedCallbacks();

    // Renames through the scene: the scene's own agent renames its scene, any other agent its info
    // (which renames the agent).
    void SetName(const String& newName);
    // Changes the name: leaves the old name's entry (a replacement takes it), takes the new one when
    // its scene outranks that name's entry, and renames the root node.
    void Rename(const String& newName);
    // After a rename: every agent attached below this agent's nodes names it by its new name in its
    // "Scene: Location Info" (in its scene properties, and in its runtime set when that holds its own
    // value); an attachment node named like the old agent becomes the new name's.
    void RetargetAttachments(const Symbol& oldName);

    // mbHidden becomes `bHidden`; when it changes and the agent is its scene's own agent, the
    // scene's hidden flag follows.
    void SetHidden(bool bHidden);
    bool IsHidden() const { return mbHidden; }

    // The node of that name in the agent's own hierarchy (its root node for the empty name), or
    // null. Only the agent's subtree is searched, never the siblings of its root node.
    Node* FindNodeAttachment(const Symbol& nodeName) const;

    const String& GetName() const { return mName; }
    const Symbol& GetNameSymbol() const { return mNameSymbol; }
    Node* GetNode() const { return mpNode.Get(); }
    Scene* GetScene() const { return mpScene; }
    const Transform& GetWorldTransform() { return mpNode->GetGlobalTransform(); }
    const Vector3& GetWorldPosition() { return mpNode->GetGlobalPosition(); }

    // The list the agent's new-agents links are in (the new agents, or a scene's pending agents
    // during an asynchronous add or remove), or null: the agent leaves it and joins `pList` at the
    // tail (null: none). An agent is in at most one such list.
    void MoveToNewList(LinkedList<Agent, eAgentList_New>* pList);
    LinkedList<Agent, eAgentList_New>* GetNewList() const { return mpNewList; }

    // --- Set-up ------------------------------------------------------------------------------------
    // "Runtime: Visible" in the runtime set, when no set along the chain has it yet: the start
    // visibility found depth first through the runtime set and its parents, else visible.
    void InitRuntimeVisible();
    // Binds the visibility key, fires the agent's key callbacks, then either sets every module up
    // (and runs the script set-up callbacks once when the flag asks for them) or, incrementally,
    // resets the state record and sets up only the core modules.
    void SetupCore(bool bIncremental, AgentSetupState* pState);
    void PrepareSetup(AgentSetupState& state) { SetupCore(true, &state); }
    // One step of the incremental renderable set-up; true when finished.
    bool StepSetup(AgentSetupState& state);
    void SetupAllModules();
    void CallSetupCallbacks();
    // Runs the registered "OnSetupAgent" script functions with the agent's script object, once:
    // nothing when the flag is already set, without a scene or without a script state.
    void CallLuaSetup();

    // --- Placement ---------------------------------------------------------------------------------
    // Key callbacks of "Runtime: Visible" and "Scene: Location Info" on the agent set.
    void OnRuntimeVisibleChanged(bool bVisible);
    void OnLocationInfoChanged(const LocationInfo& value);
    // Binds OnLocationInfoChanged to "Scene: Location Info" of the agent set, exactly once.
    void BindLocationCallback();
    // Links the root node under the node its runtime "Scene: Location Info" names, when that node
    // exists in the scene, keeping the local transform.
    void AttachToLocationNode();
    // Writes a new "Scene: Location Info" into the runtime set (attached to the target's agent and
    // node, or to nothing), keeping the world transform when asked, and lets it move the node.
    void AttachToNode(Node* pTarget, bool bKeepWorld);
    void Detach(bool bKeepWorld) { AttachToNode(nullptr, bKeepWorld); }
    // Hides or shows every agent attached below the start node (the root node when null) whose
    // state differs, writing its "Runtime: Visible"; sub-nodes of this agent are walked through.
    void SetHiddenRecursive(bool bHidden, Node* pStart = nullptr);

    // The agent's script object, made on first request (null when none can be made).
    Ptr<ScriptObject> GetScriptObject();

    // The agent set and the runtime set; storing them makes the runtime set the agent set's
    // redirect, so keys created through the agent set land in the runtime set.
    void SetPropertyHandles(const Handle<PropertySet>& hAgentProps, const Handle<PropertySet>& hRuntimeProps);
    // Writes the handle of the embedded transient set (its record made on first use) into `out`.
    Handle<PropertySet>& GetTransientPropsHandle(Handle<PropertySet>& out)
    {
        out = mAgentTransientProps.GetHandle();
        return out;
    }
    PropertySet* GetAgentProps() const;
    PropertySet* GetRuntimeProps() const;
    // The scene's properties of the agent (its info's), or null for an agent made without an info.
    PropertySet* GetSceneProps() const;

    // Delegates called with the agent when it is destroyed.
    Callbacks mDestroyCallbacks;

    String mName;
    Symbol mNameSymbol;
    Ptr<Node> mpNode;
    Scene* mpScene = nullptr;
    HandleLock<PropertySet> mhAgentProps;
    PropertySet mAgentTransientProps;
    HandleLock<PropertySet> mhRuntimeProps;
    bool mbHidden = false;
    bool mbReferenced = false;
    bool mbSetupCallbackFlag = false;
    int32_t mScriptLockCount = 0;
    // Creation order among agents of one name (the tie-break of the name index).
    uint64_t mCreationIndex = 0;
    // The scene's info the agent was created from (it keeps it under any name), or null.
    SceneAgentInfo* mpAgentInfo = nullptr;

private:
    LinkedList<Agent, eAgentList_New>* mpNewList = nullptr;

public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock);

private:
    friend void DestroyAgent(Ptr<Agent>& pAgent);
    friend struct AgentRegistry;

    Agent();
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;
};

// The per-frame processing of new agents: their visibility, the set-up of those whose scene is
// live, their location callbacks and attachment; guarded against re-entry. It ends with the
// agents-set-up slot.
void UpdateAgents();

// The slot that ends every agent set-up pass (UpdateAgents, and a scene opened asynchronously once
// its agents are set up): the save layer applies a loaded game's placements there while its
// manager exists. Empty: nothing.
void SetAgentsSetUpHook(void (*hook)());
void RunAgentsSetUpHook();

// Tears the agent down (its node's attachments, destroy callbacks, owned objects, agent property
// set) and deletes it; the pointer is cleared. Nothing for a null pointer.
void DestroyAgent(Ptr<Agent>& pAgent);

// The agent of that name's info in the scene when it has one; otherwise, with the fallback, the
// name index's agent; otherwise null.
Agent* FindAgentInScene(const Symbol& name, Scene* pScene, bool bFallback);

constexpr const char* MetaTypeNameOf(MetaTypeTag<Agent>)
{
    return "Agent";
}
template <>
MetaClassDescription* GetMetaClassDescription<Agent>();
