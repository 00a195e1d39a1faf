#pragma once

// The tables behind GetEngineSteps, each defined beside the code it orders.

#include "app/shell/EngineSteps.h"

inline constexpr size_t kMaxEngineStepRows = 128;

EngineStepList GetInitializeSteps();
EngineStepList GetInitializeRenderSteps();
EngineStepList GetShutdownSteps();
EngineStepList GetShutdownRenderSteps();
EngineStepList GetFrameSteps();
