#include "sound/SoundEventDataKeys.h"

#include <cstddef>

namespace
{
const Symbol kSoundTriggerKeys[] = {Symbol("Stop Trigger"), Symbol("LangRes Trigger")};
const Symbol kReservedChoreControlKeys[] = {Symbol("time"), Symbol("contribution"), Symbol("voice time"),
                                            Symbol("voice contribution"), Symbol("LangRes Volume")};

template <size_t N>
bool IsOneOf(const Symbol& key, const Symbol (&keys)[N])
{
    for (const Symbol& reserved : keys)
    {
        if (reserved == key)
            return true;
    }
    return false;
}
} // namespace

bool IsSoundTriggerKey(const Symbol& key)
{
    return IsOneOf(key, kSoundTriggerKeys);
}

bool IsChoreSyncKey(const Symbol& key)
{
    return IsOneOf(key, kReservedChoreControlKeys) || IsSoundTriggerKey(key);
}
