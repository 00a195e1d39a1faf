#include "scene/render/RenderTextureCameras.h"

void RenderTextureCameras(Scene&) {}
