#pragma once

// The render view as the scene layer sees it: the part of the back buffer the scene is drawn into
// (its size in pixels and its offset), and whether a game window exists at all. The device sits
// above this layer, so it answers through a query it installs at its start; until then (and in
// tests that do not install one) the answer is the headless device's: a 1024 x 576 view at
// offset 0 in an existing window. A query never answers a size of 0: it is clamped to 1.

#include <cstdint>

struct RenderViewArea
{
    int32_t mWidth = 1024;
    int32_t mHeight = 576;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    bool mbHasWindow = true;
};

using RenderViewQuery = void (*)(RenderViewArea& view);

// Installs (or, with null, removes) the query.
void SetRenderViewQuery(RenderViewQuery query);
RenderViewArea GetRenderView();
// Width / height of the render view.
float GetRenderViewAspect();
