#include "scene/render/RenderView.h"

namespace
{
RenderViewQuery gRenderViewQuery = nullptr;
}

void SetRenderViewQuery(RenderViewQuery query)
{
    gRenderViewQuery = query;
}

RenderView GetRenderView()
{
    RenderView view;
    if (gRenderViewQuery)
        gRenderViewQuery(view);
    if (view.mWidth < 1)
        view.mWidth = 1;
    if (view.mHeight < 1)
        view.mHeight = 1;
    return view;
}

float GetRenderViewAspect()
{
    const RenderView view = GetRenderView();
    return static_cast<float>(view.mWidth) / static_cast<float>(view.mHeight);
}
