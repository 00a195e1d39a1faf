#include "scene/render/RenderTexture.h"

#include "core/memory/LinearHeap.h"
#include "core/memory/PooledAllocation.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/RenderFrameBuild.h"

void* RenderTexture::operator new(size_t size) noexcept
{
    return PooledAllocate(size, "RenderTexture");
}

void RenderTexture::operator delete(void* pBlock, size_t size) noexcept
{
    PooledFree(pBlock, size);
}

RenderTexture::RenderTexture(Scene* pScene) : mpScene(pScene)
{
    if (pScene != nullptr)
        pScene->AddRenderTexture(this);
}

RenderTexture::~RenderTexture()
{
    if (Scene* scene = mpScene.Get())
        scene->RemoveRenderTexture(this);
    mpCamera = nullptr;
    mpScene = nullptr;
}

void RenderTexture::SetSceneName(Symbol name)
{
    if (name == mSceneName)
        return;
    mpCamera = nullptr;
    mSceneName = name;
}

void RenderTexture::SetCameraName(Symbol name)
{
    if (name == mCameraAgentName)
        return;
    mpCamera = nullptr;
    mCameraAgentName = name;
}

void RenderTexture::ComputeTargetSize(int32_t viewWidth, int32_t viewHeight, int32_t resolution, int32_t& width,
                                      int32_t& height)
{
    const int32_t divisor = resolution == kResolutionSmall ? 4 : resolution == kResolutionMedium ? 2 : 1;
    width = viewWidth / divisor;
    height = viewHeight / divisor;
    width = width > kMinimumSize ? width : kMinimumSize;
    height = height > kMinimumSize ? height : kMinimumSize;
}

RenderSceneItem* RenderTexture::FindItem(const RenderTextureFrame& frame, int32_t ownItem) const
{
    if (frame.mpItems == nullptr)
        return nullptr;
    if (mSceneName.IsEmpty())
        return ownItem >= 0 && ownItem < frame.mItemCount ? &frame.mpItems[ownItem] : nullptr;
    for (int32_t i = 0; i < frame.mItemCount; ++i)
        if (frame.mpItems[i].mpScene != nullptr && frame.mpItems[i].mName == mSceneName)
            return &frame.mpItems[i];
    return nullptr;
}

bool RenderTexture::Render(const RenderTextureFrame& frame, int32_t ownItem)
{
    RenderSceneItem* item = FindItem(frame, ownItem);
    if (item == nullptr || item->mpScene == nullptr || item->mpSceneRecord == nullptr)
        return false;
    if (mpCamera.Get() == nullptr)
    {
        Camera* found = nullptr;
        Scene::AgentInfo* info = item->mpScene->FindAgentInfo(mCameraAgentName);
        Agent* agent = info != nullptr ? info->mpAgent.Get() : nullptr;
        if (Node* node = agent != nullptr ? agent->GetNode() : nullptr)
            found = node->GetObjData<Camera>(Symbol());
        mpCamera = found;
    }
    Camera* camera = mpCamera.Get();
    if (camera == nullptr)
        return false;
    if (mTargetID != -1)
        return true;
    if (frame.mpGraph == nullptr || frame.mpTargets == nullptr)
        return false;

    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    int32_t width = 0;
    int32_t height = 0;
    ComputeTargetSize(viewWidth, viewHeight, mResolution.mVal, width, height);

    RenderFrameGraph& graph = *frame.mpGraph;
    RenderFrameTargets& targets = *frame.mpTargets;
    CameraViewValues* values = graph.GetHeap().New<CameraViewValues>(16);
    if (values == nullptr)
        return false;
    FillViewTransforms(*values, *camera, false);
    values->mTargetWidth = width;
    values->mTargetHeight = height;

    const int32_t depth = targets.AddSimpleTarget(width, height, eRenderTargetUsage_WriteOnlyDepthStencil, -1);
    RenderTargetDesc desc;
    desc.mWidth = width;
    desc.mHeight = height;
    desc.mUsage =
        frame.mQualityLevel == 0 || frame.mQualityLevel == 3 ? eRenderTargetUsage_sRGBA8 : eRenderTargetUsage_sRGB565;
    desc.mClearColor[0] = mClearColor.r;
    desc.mClearColor[1] = mClearColor.g;
    desc.mClearColor[2] = mClearColor.b;
    desc.mClearColor[3] = mClearColor.a;
    const int32_t color = depth >= 0 ? targets.AddTarget(desc) : -1;
    if (color < 0)
        return false;
    targets.SetTargetName(color, "RenderTexture");

    RenderViewParams params;
    params.mpCamera = values;
    // Drawn only once a material asks for its target (GetTargetID).
    params.mbEnabled = 0;
    RenderView* view = graph.AddView(*item->mpSceneRecord, params);
    if (view == nullptr)
        return false;
    Agent* agent = camera->GetAgent();
    view->SetName("\"%s\" RenderTexture View", agent != nullptr ? agent->GetName().c_str() : "Camera");
    MainPassesRequest request;
    request.mTargets = RenderTargetIDSet(color);
    request.mTargets.SetDepth(depth, 0, 0);
    request.mClearColor[0] = mClearColor.r;
    request.mClearColor[1] = mClearColor.g;
    request.mClearColor[2] = mClearColor.b;
    request.mClearColor[3] = mClearColor.a;
    request.mClearDepth = 1.0f;
    request.mbClearColor = 1;
    request.mbClearDepth = 1;
    request.mbClearStencil = 1;
    request.mbLightAssignment = true;
    request.mLightAssignmentWidth = width;
    request.mLightAssignmentHeight = height;
    view->AddMainPasses(targets, request);
    if (frame.mpHeap != nullptr)
        item->AddView(*frame.mpHeap, view);
    mpView = view;
    mTargetID = color;
    return true;
}

int32_t RenderTexture::GetTargetID()
{
    if (mpView != nullptr)
        mpView->mParams.mbEnabled = 1;
    return mTargetID;
}

void RenderTexture::EndFrame()
{
    if (Camera* camera = mpCamera.Get())
        camera->StorePreviousWorldMatrix();
    mpView = nullptr;
    mTargetID = -1;
}

RenderTexture* RenderTexture::GetFirst(const Scene* pScene)
{
    return pScene != nullptr ? pScene->GetRenderTextures().GetHead() : nullptr;
}

RenderTexture* RenderTexture::GetNext(const RenderTexture* pTexture)
{
    return pTexture != nullptr ? LinkedList<RenderTexture>::Next(const_cast<RenderTexture*>(pTexture)) : nullptr;
}
