#pragma once

// The render settings category of script functions beside its effect preloads
// (scene/render/EffectPreloadScriptFunctions.h): rendering on demand, the render switch and delay,
// quality levels, render features, the resolution scale, window and aspect settings, resolutions,
// the after-effect switch of an agent, and the names kept from other platforms that do nothing.
// Contributed by the scene start-up rows after the effect preloads, so that the category's names
// reach Lua in their listed order.

bool ContributeRenderScriptFunctions();
void RemoveRenderScriptFunctions();
