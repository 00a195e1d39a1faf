#pragma once

// The movie functions of the agents category (3): the status, time and duration of the agent's HLS
// movie object, and a new time handed to it. Without the agent or the movie they answer "none", 0 and
// 0, and a new time goes nowhere.

#include <cstdint>

// The name of a movie status code: "none", "error", "preparing", "buffering", "playing", "paused",
// "finished", "stopped", "slow" for 0 to 8; "none" for any other code.
const char* MovieStatusName(int32_t status);

bool ContributeMovieScriptFunctions();
void RemoveMovieScriptFunctions();
