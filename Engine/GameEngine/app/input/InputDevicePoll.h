#pragma once

// The engine's device poll, the first step of every input pass: the game pad, the raw mice, then
// the cursors from the window's pointers. The input start-up puts it in the pass's poll slot; the
// pass recognises it there and calls it directly, inlined, so that an empty frame pays for no
// indirect call and no call of a function that only calls three others. Tests put in polls of
// their own, which the pass calls through the slot.

#include "app/input/Gamepads.h"
#include "app/input/RawMice.h"

// Declared with the cursors (app/input/Cursors.h), whose header brings textures and property sets
// along: the input mapper's header, which inlines this poll, names the one function it calls.
void UpdateCursorPositions();

[[gnu::always_inline]] inline void PollInputDevices()
{
    Gamepads::Poll();
    EmitRawMouseMoves();
    UpdateCursorPositions();
}
