#pragma once

// An environment light's shadow state, as the light volume tests name it: the shadow cache a shadowed
// point or spot light owns (scene/light/EnvLightShadowCaches.h). Its first id list holds the casters
// its cached shadow was drawn with and lasts until a full reset; its second holds this frame's and
// every reset empties it. It keeps the light's place in the shared shadow cache and its shadow
// texture beside them.

#include "scene/light/EnvLightShadowCaches.h"

using EnvLightShadowState = EnvLightLocalShadowCache;
