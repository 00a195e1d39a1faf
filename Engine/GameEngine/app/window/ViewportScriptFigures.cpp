#include "app/window/ViewportScriptFigures.h"

#include "app/window/GameWindow.h"
#include "app/window/ScreenPositions.h"
#include "scene/render/RenderView.h"
#include "script/functions/EngineServiceSlots.h"

namespace
{
void GetViewportScriptFigures(ScriptViewportFigures& figures)
{
    figures = ScriptViewportFigures();
    const GameWindow* window = GameWindow::Get();
    if (window == nullptr)
        return;
    figures.mbHasWindow = true;
    GetBackBufferSize(figures.mBackBufferWidth, figures.mBackBufferHeight);
    const RenderViewArea view = GetRenderView();
    figures.mViewWidth = view.mWidth;
    figures.mViewHeight = view.mHeight;
    const WindowRect client = window->GetClientRect();
    figures.mClientWidth = client.right - client.left;
    figures.mClientHeight = client.bottom - client.top;
}
} // namespace

void InstallViewportScriptFigures()
{
    GetScriptViewportSlots().getFigures = &GetViewportScriptFigures;
}
