#include "scene/render/RenderView.h"

namespace
{
RenderViewQuery gRenderViewQuery = nullptr;
}

void SetRenderViewQuery(RenderViewQuery query)
{
    gRenderViewQuery = query;
}

RenderViewArea GetRenderView()
{
    RenderViewArea view;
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
    const RenderViewArea view = GetRenderView();
    return static_cast<float>(view.mWidth) / static_cast<float>(view.mHeight);
}
