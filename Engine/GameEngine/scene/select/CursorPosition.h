#pragma once

// Where the pointer is, as the scene layer sees it: the back-buffer pixel of the first cursor. The
// input layer sits above this one, so it answers through a query it installs at its start; without
// a query (and in tests that install none) there is no cursor.

#include <cstdint>

// Writes the pixel and answers true while there is a cursor.
using CursorPositionQuery = bool (*)(int32_t& x, int32_t& y);

// Installs (or, with null, removes) the query.
void SetCursorPositionQuery(CursorPositionQuery query);
// False (x and y untouched) when there is no cursor.
bool GetCursorPosition(int32_t& x, int32_t& y);
