#include "scene/ScenePreload.h"

#include "core/diag/Diagnostics.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "meta/MetaOperations.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/async/AsyncLoadingOfHandleComplete.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

#include <new>

namespace
{
constexpr const char kPreloadDataSuffix[] = ".preloadpackagerts";

// Waits on the main thread for a scene and its preload data to load, then preloads the data.
class PreloadSceneAsQueuedAction final : public MTQueuedAction
{
public:
    PreloadSceneAsQueuedAction(const Handle<Scene>& hScene, float priority, int32_t index)
        : mhScene(hScene), mPriority(priority), mIndex(index)
    {
    }

    void Execute() override
    {
        Scene* scene = mhScene.IsEmpty() ? nullptr : mhScene.GetObject();
        if (!PreloadSceneRuntimeData(scene, mPriority, mIndex, false))
            EngineLog(LogLevel::Ordinary, nullptr, "ScenePreload: could not preload scene %s\n",
                      mhScene.GetObjectName().AsString());
    }

private:
    Handle<Scene> mhScene;
    float mPriority;
    int32_t mIndex;
};
} // namespace

Symbol GetScenePreloadDataName(const Symbol& sceneName)
{
    return sceneName + kPreloadDataSuffix;
}

const Handle<PreloadPackage::RuntimeDataScene>& Scene::GetPreloadData()
{
    if (mhPreloadPackage.IsEmpty() && !mName.empty())
        mhPreloadPackage =
            Handle<PreloadPackage::RuntimeDataScene>::HandleFromName(GetScenePreloadDataName(Symbol(mName)));
    return mhPreloadPackage;
}

bool PreloadSceneRuntimeData(Scene* pScene, float priority, int32_t index, bool bBlocking)
{
    if (!pScene)
        return false;
    PreloadPackage::RuntimeDataScene* data = pScene->GetPreloadData().GetObject();
    if (!data)
        return false;
    data->Preload(priority, index - 1, false, bBlocking, !bBlocking);
    return true;
}

void QueueScenePreload(const Handle<Scene>& hScene, float priority, int32_t index)
{
    constexpr int32_t kPreloadMode = -1;
    constexpr float kNoDeadline = -1.0f;
    const auto hData =
        Handle<PreloadPackage::RuntimeDataScene>::HandleFromName(GetScenePreloadDataName(hScene.GetObjectName()));
    if (AsyncLoadQueue* queue = AsyncLoadQueue::Get())
    {
        queue->QueueHandleCopy(hScene, kPreloadMode, priority, kNoDeadline, index - 1);
        queue->QueueHandleCopy(hData, kPreloadMode, priority, kNoDeadline, index - 1);
    }
    Ptr<MTQueuedAction> action = new (std::nothrow) PreloadSceneAsQueuedAction(hScene, priority, index);
    if (!action)
        return;
    Ptr<MTQACondition> sceneLoaded = MakeAsyncLoadingOfHandleCompleteCondition(hScene);
    Ptr<MTQACondition> dataLoaded = MakeAsyncLoadingOfHandleCompleteCondition(hData);
    Ptr<MTQACondition> both = MakeANDCondition(sceneLoaded.Get(), dataLoaded.Get());
    PostMTQueuedAction(action.Get(), both.Get());
}

void Scene::PreloadAgentObjects()
{
    if (!mbPreloadReferences)
        return;
    MetaOperationPreloadReferences preload;
    preload.mPriority = 1.0f;
    for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
    {
        const Node* node = info->mpAgent ? info->mpAgent->GetNode() : nullptr;
        if (!node)
            continue;
        for (ObjData* data = node->GetFirstObjData(); data; data = LinkedList<ObjData>::Next(data))
        {
            if (!data->mpObj || !data->mpObjDescription)
                continue;
            if (MetaOperation operation = data->mpObjDescription->GetOperation(eMetaOpId_PreloadReferences))
                operation(data->mpObj, data->mpObjDescription, nullptr, &preload);
        }
    }
}
