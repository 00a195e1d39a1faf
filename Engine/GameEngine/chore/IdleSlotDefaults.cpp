#include "chore/IdleSlotDefaults.h"

#include "core/text/String.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"

namespace
{
struct IdleWord
{
    const char* word;
    int32_t value;
};

// The transitions by the word scripts name them with (as member offsets of the record) and the
// styles by theirs.
const IdleWord kIdleTransitionStyleWords[] = {
    {"ease", IdleTransitionSettings::eStyle_Ease},
    {"immediate", IdleTransitionSettings::eStyle_Immediate},
    {"linear", IdleTransitionSettings::eStyle_Linear},
};

int32_t FindIdleWord(const IdleWord* words, size_t count, const char* word)
{
    if (word == nullptr)
        return 0;
    const String text(word);
    for (size_t i = 0; i < count; ++i)
    {
        if (text.EqualsNoCase(String(words[i].word)))
            return words[i].value;
    }
    return 0;
}
} // namespace

IdleSlotDefaults IdleSlotDefaults::MakeUnset()
{
    IdleSlotDefaults unset;
    for (IdleTransitionSettings* transition :
         {&unset.mTransitionInDefault, &unset.mTransitionDefault, &unset.mTransitionOutDefault})
    {
        transition->mTransitionTime = IdleTransitionSettings::kUnsetTime;
        transition->mTransitionStyle = IdleTransitionSettings::eStyle_UseDefault;
    }
    unset.mBasePriority = kUnsetBasePriority;
    return unset;
}

IdleTransitionSettings* IdleSlotDefaults::FindTransition(const char* which)
{
    const IdleWord kWhich[] = {{"in", 1}, {"transition", 2}, {"out", 3}};
    switch (FindIdleWord(kWhich, sizeof(kWhich) / sizeof(kWhich[0]), which))
    {
    case 1: return &mTransitionInDefault;
    case 2: return &mTransitionDefault;
    case 3: return &mTransitionOutDefault;
    default: return nullptr;
    }
}

int32_t IdleTransitionStyleFromWord(const char* word)
{
    return FindIdleWord(kIdleTransitionStyleWords,
                        sizeof(kIdleTransitionStyleWords) / sizeof(kIdleTransitionStyleWords[0]), word);
}

IdleSlotDefaults* FindIdleSlotDefaults(const Symbol& key)
{
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    return prefs != nullptr ? prefs->GetKeyValue<IdleSlotDefaults>(key) : nullptr;
}
