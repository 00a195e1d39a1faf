#pragma once

// The line a newer dialog would speak from a named node: the dialog is evaluated, without playing,
// from the node of that name to the text node it would reach, whose localised line is the answer.
// Legacy text objects and overlay texts show such lines.

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"

class Dlg;

// False when the dialog cannot be had (or no node name is given), `out` then untouched; otherwise
// true, with `out` the line's text when a text node is reached (left as it was when none is).
bool LookUpDlgNodeText(const Handle<Dlg>& dlg, Symbol nodeName, String& out);
