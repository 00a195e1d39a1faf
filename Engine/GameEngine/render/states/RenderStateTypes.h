#pragma once

// Adds the render and sampler state blocks' rows to the master type registration (the render
// layer has no start-up rows of its own: the scene layer's type row contributes them).
void ContributeRenderStateMetaTypes();
