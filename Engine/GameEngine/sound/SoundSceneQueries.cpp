#include "sound/SoundSceneQueries.h"

SoundSceneQueries& GetSoundSceneQueries()
{
    static SoundSceneQueries sQueries;
    return sQueries;
}
