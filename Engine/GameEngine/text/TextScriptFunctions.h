#pragma once

// The text script functions (category 26), contributed at the text layer's start and removed at
// its stop: the settings of an agent's text (the text, colours, font, sizes, alignment) written to
// and read from the agent's property set, so the "Text" module sees ordinary key changes; paging,
// measuring, line lists and the reveal controller asked of the agent's legacy text object; the
// engine-wide empty-character switch and refresh request. An argument that names no agent or holds
// an unusable value is reported as a ScriptError line and changes nothing (getters answer nil or 0).

bool ContributeTextScriptFunctions();
void RemoveTextScriptFunctions();
