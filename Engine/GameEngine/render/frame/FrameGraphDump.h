#pragma once

// A canonical text of a frame graph, for golden comparisons: one line per view and per pass, sub-views
// indented under the view that links them. A view line gives its name, kind, enabled byte and type
// bits; a pass line its name, type, state mode, targets (id:mip:slice, colour 0..3 then depth, "bb"
// for the back buffer), clear bytes, required and any-of masks, draw and dispatch counts and the
// records' keys sorted ascending in hex (dispatches, then draws).

#include <string>

class RenderFrameGraph;
class RenderFrameTargets;

std::string DumpFrameGraph(const RenderFrameGraph& graph);

// The frame-local targets, oldest first, one line each: id, name ("" when unnamed), size, array size
// and mip count (the shell's graph dump adds it after the graph's lines).
std::string DumpFrameTargets(const RenderFrameTargets& targets);
