#include "sound/SoundCacheFlush.h"

#include "sound/SoundSynchronize.h"
#include "sound/SoundSystemImplementation.h"

void FlushSoundCacheAfterPatchSetDisabled(SoundSystem::Implementation& impl)
{
    if (!impl.mbPatchSetDisabled)
        return;
    impl.mbPatchSetDisabled = false;
    if (impl.mbDisabled || impl.mpImmediateQueue == nullptr)
        return;
    CriticalSection* lock = RequestSynchronize(*impl.mpImmediateQueue, impl.mpWakeEvent);
    if (lock == nullptr)
        return;
    impl.mAudioThread.mSoundCache.FlushMovedSounds();
    ReleaseSynchronize(lock);
}
