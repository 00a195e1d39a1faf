#include "scene/render/RenderObject_Viewport.h"

#include "core/memory/LinearHeap.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/PropertySet.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/RenderModuleKeys.h"

#include <cstddef>

namespace
{
void DescribeViewport(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<RenderObject_Viewport>(d, "RenderObject_Viewport");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mViewportOrigin", offsetof(RenderObject_Viewport, mViewportOrigin), &GetMetaClassDescription<Vector2>},
            {"mViewportSize", offsetof(RenderObject_Viewport, mViewportSize), &GetMetaClassDescription<Vector2>},
            {"mbViewportRelative", offsetof(RenderObject_Viewport, mbViewportRelative), &GetMetaClassDescription<bool>},
            {"mCameraName", offsetof(RenderObject_Viewport, mCameraName), &GetMetaClassDescription<Symbol>},
        });
#pragma GCC diagnostic pop
}

template <class T>
void BindViewportKey(PropertySet& props, const Symbol& key, RenderObject_Viewport* viewport,
                     void (RenderObject_Viewport::*method)(const T&))
{
    if (FunctionBase* delegate = NewMethodDelegate<RenderObject_Viewport>(viewport, method))
        props.AddKeyCallback(key, delegate);
}
} // namespace

META_DESCRIPTION_GETTER(RenderObject_Viewport, &DescribeViewport)

RenderObject_Viewport::RenderObject_Viewport(Scene* pScene)
{
    mpScene = pScene;
    if (pScene != nullptr)
        pScene->AddViewport(this);
}

RenderObject_Viewport::~RenderObject_Viewport()
{
    if (Scene* scene = mpScene.Get())
        scene->RemoveViewport(this);
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpCamera = nullptr;
    mpAgent = nullptr;
    mpScene = nullptr;
}

void RenderObject_Viewport::SetAgent(Agent* pAgent)
{
    mpAgent = pAgent;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    BindViewportKey<Vector2>(*props, ViewportKeys::kOrigin, this, &RenderObject_Viewport::SetViewportOrigin);
    BindViewportKey<Vector2>(*props, ViewportKeys::kSize, this, &RenderObject_Viewport::SetViewportSize);
    BindViewportKey<Symbol>(*props, ViewportKeys::kCamera, this, &RenderObject_Viewport::SetCameraName);
    BindViewportKey<bool>(*props, ViewportKeys::kRelative, this, &RenderObject_Viewport::SetViewportRelative);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void RenderObject_Viewport::SetCameraName(const Symbol& name)
{
    if (name == mCameraName)
        return;
    mCameraName = name;
    mpCamera = nullptr;
}

RenderView* RenderObject_Viewport::AddView(RenderSceneRecord& record)
{
    Scene* scene = mpScene.Get();
    if (scene != nullptr && mpCamera.Get() == nullptr)
    {
        Camera* found = nullptr;
        Scene::AgentInfo* info = scene->FindAgentInfo(mCameraName);
        Agent* agent = info != nullptr ? info->mpAgent.Get() : nullptr;
        if (Node* node = agent != nullptr ? agent->GetNode() : nullptr)
            found = node->GetObjData<Camera>(Symbol());
        mpCamera = found;
    }
    Camera* camera = mpCamera.Get();
    if (scene == nullptr || camera == nullptr || record.mpHeap == nullptr)
        return nullptr;
    CameraViewValues* values = record.mpHeap->New<CameraViewValues>(16);
    if (values == nullptr)
        return nullptr;
    FillViewTransforms(*values, *camera, false);
    RenderViewParams params;
    params.mpCamera = values;
    // The rectangle is handed on as stored: the size first, then the origin.
    params.mViewport =
        NormalizedViewport{mViewportSize.x, mViewportSize.y, mViewportOrigin.x, mViewportOrigin.y, 0.0f, 1.0f};
    params.mViewKind = kViewKind;
    return record.CreateView(params);
}
