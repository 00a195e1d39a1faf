#pragma once

// "PlayAmbience" on the command queue: an ambience channel registered under the main thread's
// channel id. The payload carries at 128 an AmbienceDefinitionCopy pointer holding one reference
// that the sender gave up (Ptr::Detach) or null: the handler takes that reference over.

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

void RegisterAmbienceChannelHandlers(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
