#pragma once

// The pools of short-lived GPU resources handed out per frame. The pools come with the render
// frames; until then making and destroying them does nothing.
void CreateGFXTransientPools();
void DestroyGFXTransientPools();
