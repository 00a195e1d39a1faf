#pragma once

// The material blend mode as a property value: the enum wrapper "BlendMode" (render/BlendMode.h),
// the type a material set stores its "Material - Blend Mode" key with.

#include "render/BlendMode.h"
