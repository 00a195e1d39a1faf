#include "sound/SoundFrameHooks.h"

SoundFrameHooks& GetSoundFrameHooks()
{
    static SoundFrameHooks hooks;
    return hooks;
}
