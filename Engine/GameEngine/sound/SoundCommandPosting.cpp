#include "sound/SoundCommandPosting.h"

#include "core/diag/Diagnostics.h"
#include "sound/MessageBuffer.h"

bool SoundCommandPosting::Refuse()
{
    if (mbStopped)
        return false;
    mbStopped = true;
    EngineLog(LogLevel::Ordinary, "Sound", "the sound command buffer is full; the frame's remaining changes wait\n");
    return false;
}

uint64_t SoundCommandPosting::Mark() const
{
    return mpCommands != nullptr ? mpCommands->mSize : 0;
}

void SoundCommandPosting::Rewind(uint64_t mark)
{
    if (mpCommands != nullptr && mark <= mpCommands->mSize)
        mpCommands->mSize = mark;
}
