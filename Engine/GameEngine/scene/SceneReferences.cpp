// References to other scenes: a scene that references another shows that scene's agents too, each
// agent's scene properties inheriting from the same-named infos down the reference chain. While a
// scene is active it holds one lock on every scene it reaches through references. References may
// form cycles: every walk keeps the scenes it has met and visits each once.

#include <algorithm>
#include <vector>

#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/AgentPropertySets.h"

namespace
{
struct ReachedScene
{
    Scene* mpScene;
    HandleObjectInfo* mpRecord;
};

bool Contains(const std::vector<Scene*>& scenes, const Scene* scene)
{
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

// Every scene reached from `root` through references, each once; the root itself is never reached.
std::vector<ReachedScene> ReachedScenes(Scene* root)
{
    std::vector<ReachedScene> reached;
    std::vector<Scene*> visited{root};
    std::vector<Scene*> pending{root};
    while (!pending.empty())
    {
        Scene* scene = pending.back();
        pending.pop_back();
        const DCArray<HandleLock<Scene>>& references = scene->GetReferencedScenes();
        for (int32_t i = 0; i < references.GetSize(); ++i)
        {
            const HandleLock<Scene>& hReferenced = references[i];
            Scene* referenced = hReferenced.GetObject();
            if (!referenced || Contains(visited, referenced))
                continue;
            visited.push_back(referenced);
            pending.push_back(referenced);
            reached.push_back({referenced, hReferenced.GetHandleObjectInfo()});
        }
    }
    return reached;
}

// Walks the references below `scene` first; afterwards, when `scene` has an info of the name, the
// referencing scene's info (when given) points at `scene`: each info of a chain names the next
// scene down that has the same name.
void RecordReferenceChain(const Symbol& name, const Handle<Scene>& hScene, Scene::AgentInfo* pCallerInfo,
                          std::vector<Scene*>& visited)
{
    Scene* scene = hScene.GetObject();
    if (!scene || Contains(visited, scene))
        return;
    visited.push_back(scene);
    Scene::AgentInfo* own = scene->FindAgentInfo(name);
    const DCArray<HandleLock<Scene>>& references = scene->GetReferencedScenes();
    for (int32_t i = 0; i < references.GetSize(); ++i)
        RecordReferenceChain(name, references[i], own, visited);
    if (own && pCallerInfo)
        pCallerInfo->mhReferencedScene = hScene;
}

// The scene properties of the same-named infos down the info's reference chain, in chain order.
template <class Visit>
void WalkReferenceChain(Scene* owner, Scene::AgentInfo& info, Visit visit)
{
    std::vector<Scene*> visited{owner};
    Scene::AgentInfo* current = &info;
    while (current->mhReferencedScene.IsLoaded())
    {
        Scene* referenced = current->mhReferencedScene.GetObject();
        if (!referenced || Contains(visited, referenced))
            return;
        visited.push_back(referenced);
        Scene::AgentInfo* next = referenced->FindAgentInfo(info.mNameSymbol);
        if (!next)
            return;
        visit(next->mAgentSceneProps);
        current = next;
    }
}
} // namespace

std::vector<Scene*> Scene::CollectReferencedScenes()
{
    std::vector<Scene*> scenes;
    for (const ReachedScene& reached : ReachedScenes(this))
        scenes.push_back(reached.mpScene);
    return scenes;
}

void Scene::ModifyReferenceLocks(int32_t delta)
{
    for (const ReachedScene& reached : ReachedScenes(this))
    {
        if (reached.mpRecord)
            reached.mpRecord->ModifyLockCount(delta);
    }
}

bool Scene::AddReference(const Handle<Scene>& hScene)
{
    Scene* scene = hScene.GetObject();
    if (!scene || scene == this)
        return false;
    for (int32_t i = 0; i < mReferencedScenes.GetSize(); ++i)
    {
        if (mReferencedScenes[i] == hScene)
            return false;
    }
    // An active scene holds every scene it reaches once: only those newly reached are locked.
    std::vector<Scene*> before;
    if (mbActive)
        before = CollectReferencedScenes();
    if (!mReferencedScenes.Push(HandleLock<Scene>(hScene)))
        return false;
    if (mbActive)
    {
        for (const ReachedScene& reached : ReachedScenes(this))
        {
            if (reached.mpRecord && !Contains(before, reached.mpScene))
                reached.mpRecord->ModifyLockCount(1);
        }
    }
    // A closed scene gets the referenced agents when it opens.
    if (mbActive)
        AddReferencedAgents(hScene);
    return true;
}

void Scene::AddReferencedAgents(const Handle<Scene>& hScene)
{
    Scene* referenced = hScene.GetObject();
    if (!referenced)
        return;
    for (AgentInfo* source = referenced->GetAgentInfos().GetHead(); source;
         source = LinkedList<AgentInfo>::Next(source))
    {
        std::vector<Scene*> visited{this};
        RecordReferenceChain(source->mNameSymbol, hScene, nullptr, visited);
        AgentInfo* info = FindAgentInfo(source->mNameSymbol);
        if (!info)
        {
            info = AppendNewAgentInfo(source->mAgentName);
            if (!info)
                return;
            info->mhReferencedScene = hScene;
        }
        if (info->mpAgent)
            continue;
        if (!info->mhReferencedScene.IsLoaded())
            info->mhReferencedScene = hScene;
        CreateAgentFromInfo(info, true);
    }
}

void Scene::AddReferenceParents(AgentInfo& info)
{
    WalkReferenceChain(this, info, [&info](PropertySet& below) {
        // Marked as an info's scene properties, so that storing the info leaves them out.
        below.mPropertyFlags.Set(kAgentScenePropsFlag);
        info.mAgentSceneProps.AddParent(below.GetHandle(), false, false, false, false);
    });
}

void Scene::RemoveReferenceParents(AgentInfo& info)
{
    WalkReferenceChain(
        this, info, [&info](PropertySet& below) { info.mAgentSceneProps.RemoveParent(below.GetHandle(), 0, false); });
}
