#pragma once

// "PlayStream" on the command queue: a stream channel over the caller's fill and release functions,
// registered under the main thread's channel id.

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

void RegisterStreamChannelHandlers(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
