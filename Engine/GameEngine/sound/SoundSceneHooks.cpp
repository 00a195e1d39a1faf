#include "sound/SoundSceneHooks.h"

SoundSceneHooks& GetSoundSceneHooks()
{
    static SoundSceneHooks hooks;
    return hooks;
}
