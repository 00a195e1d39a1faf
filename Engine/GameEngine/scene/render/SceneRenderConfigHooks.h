#pragma once

// Fills the render configuration's scene slots (render/config/RenderSceneHooks.h): switching a render
// feature or a render preference refreshes the open scenes' render objects, lights and text layouts.

bool InstallSceneRenderConfigHooks();
void RemoveSceneRenderConfigHooks();
