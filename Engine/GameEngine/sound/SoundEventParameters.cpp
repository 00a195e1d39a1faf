#include "sound/SoundEventParameters.h"

#include "core/text/Symbol.h"
#include "sound/SoundEventDataKeys.h"

bool IsRandomizableEventParameter(const FMOD_STUDIO_PARAMETER_DESCRIPTION& parameter)
{
    if (parameter.type != FMOD_STUDIO_PARAMETER_GAME_CONTROLLED)
        return false;
    return parameter.name == nullptr || !IsSoundTriggerKey(Symbol(parameter.name));
}
