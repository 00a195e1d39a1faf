#include "scene/light/ShadowMapViews.h"

#include <new>

#include "core/memory/LinearHeap.h"
#include "render/LightProjection.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/CameraViewFill.h"

namespace
{
// The shadow views bind targets of their own and give the parent's back when done.
constexpr RenderSubViewOptions kShadowSubView{0, 1, 0};

CameraViewValues* NewShadowCameraValues(LinearHeap& heap, Camera& camera, int32_t size)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(CameraViewValues)), 16);
    if (memory == nullptr)
        return nullptr;
    CameraViewValues* values = new (memory) CameraViewValues();
    FillViewTransforms(*values, camera, false);
    values->mTargetWidth = size > 0 ? size : 1;
    values->mTargetHeight = size > 0 ? size : 1;
    return values;
}
} // namespace

const char* GetShadowViewKindText(ShadowViewKind kind)
{
    switch (kind)
    {
    case eShadowView_Static: return "EnvLight Static Shadow View";
    case eShadowView_Dynamic: return "EnvLight Dynamic Shadow View";
    default: return "EnvLight Shadow View";
    }
}

int32_t CreateShadowViews(RenderView* (&views)[kMaxLightShadowViews], ShadowViewKind kind, const ShadowFrameArgs& args,
                          RenderView& parentView, const char* pLightName, const ShadowViewOutput& output,
                          Camera* const* cameras, int32_t count)
{
    for (RenderView*& view : views)
        view = nullptr;
    if (args.mpTargets == nullptr || cameras == nullptr || count <= 0 || output.mTarget < 0)
        return 0;
    count = count > kMaxLightShadowViews ? kMaxLightShadowViews : count;
    RenderFrameTargets& targets = *args.mpTargets;
    LinearHeap& heap = *parentView.mpHeap;
    const char* text = GetShadowViewKindText(kind);
    const char* name = pLightName != nullptr ? pLightName : "";

    NormalizedViewport rect;
    rect.mX = output.mRect[0];
    rect.mY = output.mRect[1];
    rect.mWidth = output.mRect[2];
    rect.mHeight = output.mRect[3];

    RenderView* owner = &parentView;
    if (count > 1)
    {
        RenderViewParams masterParams;
        masterParams.mpCamera = parentView.mParams.mpCamera;
        masterParams.mViewKind = output.mViewKind;
        masterParams.mbCull = 0;
        RenderView* master = parentView.AddSubView(kShadowSubView, masterParams);
        if (master == nullptr)
            return 0;
        master->SetName("Master %s %s", text, name);
        owner = master;
    }

    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (cameras[i] == nullptr)
            continue;
        RenderViewParams params;
        params.mpCamera = NewShadowCameraValues(heap, *cameras[i], output.mSize);
        if (params.mpCamera == nullptr)
            break;
        params.mViewKind = output.mViewKind;
        params.mValueB = output.mGroupMask;
        params.mViewport = rect;
        if (output.mbTetraFaces)
            SetupTetraFaceViewParams(params.mViewport, params.mClipPlanes, params.mClipPlaneCount,
                                     static_cast<uint32_t>(i), params.mpCamera->mPosition);
        RenderView* view = owner->AddSubView(kShadowSubView, params);
        if (view == nullptr)
            break;
        view->SetName("%s %s %d", text, name, i);

        RenderPassParams pass(kShadowCasterPassType);
        pass.mViewport = params.mViewport;
        if (output.mbDepth)
            pass.mTargets.SetDepth(output.mTarget, 0, output.mSlice);
        else
        {
            pass.mTargets = RenderTargetIDSet(output.mTarget, 0, output.mSlice);
            if (output.mDepthTarget >= 0)
                pass.mTargets.SetDepth(output.mDepthTarget, 0, 0);
        }
        if (made == 0)
        {
            pass.mbClearDepth = 1;
            pass.mbClearColor = output.mbDepth ? 0 : 1;
            pass.mClearColor[0] = pass.mClearColor[1] = pass.mClearColor[2] = pass.mClearColor[3] = 1.0f;
        }
        RenderPass* added = view->AddPass(pass, targets);
        if (added == nullptr)
            break;
        added->SetName("%s %s %d", text, name, i);
        views[i] = view;
        ++made;
    }
    return made;
}

ShadowRect CreateLightShadowMapTarget(const ShadowFrameArgs& args, int32_t size, int32_t usage, const char* pName)
{
    ShadowRect rect;
    rect.mU = 0.0f;
    rect.mV = 0.0f;
    if (args.mpTargets == nullptr || size <= 0)
        return rect;
    RenderTargetDesc desc;
    desc.mWidth = size;
    desc.mHeight = size;
    desc.mUsage = usage;
    rect.mTarget = args.mpTargets->AddTarget(desc);
    if (rect.mTarget >= 0)
        args.mpTargets->SetTargetName(rect.mTarget, "ShadowMap %s", pName != nullptr ? pName : "");
    return rect;
}
