#pragma once

// The renderer-wide reversed-depth switch: while it is on, the render view swaps near and far in its
// projection, viewports exchange their depth range, negative slope-scaled depth bias is used and
// stencil comparisons are mirrored. Off until the render frame turns it on.

bool IsReversedDepthInUse();
void SetReversedDepthInUse(bool reversed);
