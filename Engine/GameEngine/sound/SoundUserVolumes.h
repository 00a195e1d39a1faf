#pragma once

// The user-control step of the main-thread sound frame: the volumes of the five user-control buses
// (the player's volume settings times the mix and the scene's factors) and the voice mute, sent to
// the audio thread as "AdjustUserControlVolume" / "OverrideMuteUserControlBus" only when they
// changed.

#include "sound/AudioBus.h"
#include "sound/SoundSystem.h"

#include <cstdint>

class Scene;
class SoundCommandPosting;

// Kinds are those of the audio thread's buses (sound/AudioBus.h): 0 master, 1 music, 2 voice,
// 3 ambient, 4 sfx.
inline constexpr int32_t kUserControlKindCount = SoundSystemInternal::AudioThread::eUserControl_Count;

// The player's settings by kind: "Volume <bus>", "Audio Mix <bus>" and "Mute Voices".
struct UserControlPreferences
{
    float mVolume[kUserControlKindCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float mMix[kUserControlKindCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    bool mbMuteVoices = false;
};

// The preferences (above sound) fill this slot when they start and empty it when they stop; while
// it is empty every setting keeps its initial value.
using UserControlPreferenceQuery = void (*)(UserControlPreferences& preferences);
void SetUserControlPreferenceQuery(UserControlPreferenceQuery query);
UserControlPreferences GetUserControlPreferences();

// The volume wanted for a kind. Outside the mixer and event modes it is mix × volume × the scene's
// factor; the factors of music, voice, ambient and sfx are first read from the bottom scene's agent
// (a value found is kept as the factor). In those modes the master and music buses take the volume
// alone and the others 1.
float WantedUserControlVolume(const SoundSystem::Implementation& impl, Scene* bottomScene,
                              const UserControlPreferences& preferences, int32_t kind);

// Frame step 15: posts, in kind order, each reported user-control bus whose wanted volume moved by
// more than 0.000001 from the one last sent, then the voice mute when it changed. A message the
// command buffer refuses leaves its last-sent value, so it goes with a later frame.
void UpdateUserControlVolumes(SoundSystem::Implementation& impl, Scene* bottomScene, SoundCommandPosting& posting);
