#pragma once

// Injected failures: a test (or an unattended run, through the environment variable VH_FMOD_FAIL,
// a comma-separated list of call names) makes named calls of the stand-in answer a result of its
// choosing instead of doing their work. Call names are spelt as in the API, for example
// "Studio::System::create", "Studio::System::initialize", "Studio::System::loadBankFile",
// "System::createChannelGroup", "System::createSound", "System::createStream". A sound creation's
// injected result stands for its open: a blocking creation answers it, a non-blocking one hands
// it to the callback from the loader thread and leaves the sound in the error state.

#include "fmod/FmodTypes.h"

namespace fmodstandin
{
// Every later call of that name answers result, `count` times (-1: until cleared).
void InjectFailure(const char* call, FMOD_RESULT result, int32_t count = -1);
void ClearInjectedFailures();
// FMOD_OK, or the injected result (one use of it is spent).
FMOD_RESULT CheckInjectedFailure(const char* call);
} // namespace fmodstandin
