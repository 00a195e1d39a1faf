#pragma once

// How the legacy dialog script functions hand results to Lua: texts whole (zero bytes kept), texts
// for display stripped of annotations unless the preferences keep them, and controllers as their
// script objects (nil for none).

#include "core/object/Ptr.h"
#include "core/text/String.h"

class PlaybackController;
struct lua_State;

void PushLegacyDialogText(lua_State* L, const String& text);
void PushLegacyDialogDisplayText(lua_State* L, String text);
void PushLegacyDialogController(lua_State* L, const Ptr<PlaybackController>& controller);
