#pragma once

// The text layer's start-up row for overlays' types: the blend mode, the sprite sheet and overlay
// resources with their records and containers, and their typed handles (text/OverlayDescriptions.cpp).
void RegisterOverlayTypes();
