#pragma once

// The subtitle script functions (category 31) and the language category's "LangAdvanceCurrentLine",
// contributed with the language functions.
void ContributeSubtitleScriptFunctions();
void RemoveSubtitleScriptFunctions();
