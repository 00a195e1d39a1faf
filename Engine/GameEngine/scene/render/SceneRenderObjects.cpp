// The scene as the registry of its render objects, lights, light groups and shadow layers.

#include "meta/MetaDescriptionTables.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderTexture.h"
#include "scene/render/SceneTextHooks.h"

namespace
{
// Masks never take more than six single bits: with more layers, the last ones share the bits
// above the single ones as a counter.
constexpr int32_t kMaxSingleBitLayers = 6;
constexpr int32_t kNoSingleBitLayers = 63;

int32_t SingleBitLayerCount(int32_t layers)
{
    if (layers <= kMaxSingleBitLayers)
        return kMaxSingleBitLayers;
    if (layers >= kNoSingleBitLayers)
        return 0;
    int32_t single = kMaxSingleBitLayers;
    int32_t counter = 1;
    do
    {
        --single;
        counter *= 2;
    } while ((single - 1) + counter < layers);
    return single;
}
} // namespace

SceneTextHooks& GetSceneTextHooks()
{
    static SceneTextHooks sHooks;
    return sHooks;
}

void Scene::AddRenderObject(RenderObjectInterface* pObject, int32_t mode)
{
    if (!pObject)
        return;
    mbShadowLayersDirty = true;
    if (mode == 2)
    {
        mRenderObjects.InsertBefore(pObject, mRenderObjects.GetHead());
        return;
    }
    if (mode == 0)
    {
        mRenderObjects.AddTail(pObject);
        if (!mpRenderObjectMark)
            mpRenderObjectMark = pObject;
        return;
    }
    // Before the mark (null: at the tail).
    mRenderObjects.InsertBefore(pObject, mpRenderObjectMark);
}

void Scene::RemoveRenderObject(RenderObjectInterface* pObject)
{
    if (!pObject)
        return;
    if (pObject == mpRenderObjectMark)
        mpRenderObjectMark = LinkedList<RenderObjectInterface>::Next(pObject);
    mRenderObjects.Remove(pObject);
}

void Scene::MarkRenderObjectsDirty(uint32_t mask)
{
    if ((mRenderDirtyDone & mask) == mask)
        return;
    for (RenderObjectInterface* object = mRenderObjects.GetHead(); object;
         object = LinkedList<RenderObjectInterface>::Next(object))
    {
        object->SetRenderDirty(mask, 2);
    }
    mRenderDirtyDone |= mask;
}

void Scene::AddRenderFlagsToAll(uint32_t mask)
{
    for (Scene* scene = OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        scene->MarkRenderObjectsDirty(mask);
}

void Scene::InvalidateAllLights(uint32_t flags)
{
    for (Scene* scene = OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        for (LightInstance* light = scene->mLights.GetHead(); light; light = LinkedList<LightInstance>::Next(light))
            light->Invalidate(flags);
}

void Scene::InvalidateAllTextLayouts()
{
    void (*invalidate)(Agent*) = GetSceneTextHooks().invalidateAgentTextLayout;
    if (invalidate == nullptr)
        return;
    for (Agent* agent = Agent::AllAgents().GetHead(); agent; agent = LinkedList<Agent, eAgentList_All>::Next(agent))
        invalidate(agent);
}

void Scene::CountRenderObjectKind(int32_t feature, bool bAdd)
{
    mRenderObjectFeatureCounts[feature] += bAdd ? 1 : -1;
}

void Scene::AddLight(LightInstance* pLight)
{
    mbShadowLayersDirty = true;
    mLights.AddTail(pLight);
}

void Scene::RemoveLight(LightInstance* pLight)
{
    mbShadowLayersDirty = true;
    mLights.Remove(pLight);
    // A missing group is made, except while the scene is being deleted: its groups are gone then,
    // and a group made now would outlive the scene.
    for (const Symbol& name : pLight->mGroups)
    {
        if (LightGroup* group = FindLightGroup(name, !mbDeleting))
            group->RemoveLight(pLight);
    }
    for (ShadowLayer& layer : mShadowLayers)
        layer.RemoveLight(pLight);
}

LightGroup* Scene::FindLightGroup(const Symbol& name, bool bCreate)
{
    for (LightGroup* group = mLightGroups.GetHead(); group; group = LinkedList<LightGroup>::Next(group))
    {
        if (group->mName == name)
            return group;
    }
    if (!bCreate)
        return nullptr;
    LightGroup* group = new LightGroup(this, name);
    if (group)
        mLightGroups.AddTail(group);
    return group;
}

void Scene::DeleteLightGroups()
{
    while (LightGroup* group = mLightGroups.GetHead())
    {
        mLightGroups.Remove(group);
        delete group;
    }
}

bool Scene::UpdateShadowLayers()
{
    if (mbShadowLayersDirty)
    {
        mShadowLayers.clear();
        for (LightGroup* group = mLightGroups.GetHead(); group; group = LinkedList<LightGroup>::Next(group))
        {
            group->mShadowLayerIndex = -1;
            if (!group->NeedsShadows())
                continue;
            size_t index = 0;
            while (index < mShadowLayers.size() && !mShadowLayers[index].MatchesGroup(*group))
                ++index;
            if (index == mShadowLayers.size())
            {
                mShadowLayers.emplace_back();
                mShadowLayers.back().AddGroupLights(*group);
            }
            group->mShadowLayerIndex = static_cast<int32_t>(index);
        }
        const int32_t single = SingleBitLayerCount(static_cast<int32_t>(mShadowLayers.size()));
        for (LightGroup* group = mLightGroups.GetHead(); group; group = LinkedList<LightGroup>::Next(group))
        {
            const int32_t n = group->mShadowLayerIndex;
            if (n < 0)
                group->mShadowLayerBits = 0;
            else if (n < single)
                group->mShadowLayerBits = 1u << n;
            else
                group->mShadowLayerBits = static_cast<uint32_t>(n - single + 1) << single;
        }
        mbShadowLayersDirty = false;
        miShadowLayerSingleBits = single;
    }
    return !mShadowLayers.empty();
}

void Scene::AddRenderTexture(RenderTexture* pTexture)
{
    mRenderTextures.AddTail(pTexture);
}

void Scene::RemoveRenderTexture(RenderTexture* pTexture)
{
    mRenderTextures.Remove(pTexture);
}

void Scene::EndRenderFrame()
{
    // The active camera of the frame just built remembers where it looked, for the next frame's
    // motion vectors; a camera gone since is not asked for again.
    if (Camera* camera = mCachedCamera.Get())
        camera->StorePreviousWorldMatrix();
    for (RenderTexture* texture = mRenderTextures.GetHead(); texture != nullptr;
         texture = LinkedList<RenderTexture>::Next(texture))
        texture->EndFrame();
    mRenderDirtyDone = 0;
}
