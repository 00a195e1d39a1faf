#include "app/prefs/EnginePrefsTable.h"

#include "app/prefs/EnginePrefsHooks.h"

#include "animation/AnimationMixer.h"
#include "animation/LocationBlending.h"

#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "properties/GlobalPrefsObject.h"

namespace
{
template <auto Member>
struct PrefMember;
template <class T, T EnginePrefValues::*Member>
struct PrefMember<Member>
{
    using Type = T;
};

// Each key's callback: stores a value of the key's type, then tells the owner of the value when it
// has one. A value of another type never reaches the engine value.
template <auto Member, void (*Tell)(const typename PrefMember<Member>::Type&) = nullptr>
void StorePref(const void* pValue)
{
    GetEnginePrefValues().*Member = *static_cast<const typename PrefMember<Member>::Type*>(pValue);
    if constexpr (Tell != nullptr)
        Tell(GetEnginePrefValues().*Member);
}

class EnginePrefKeyCallback final : public FunctionBase
{
public:
    EnginePrefKeyCallback(void (*store)(const void*), MetaClassDescription* pType) : mStore(store), mpType(pType) {}
    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const EnginePrefKeyCallback*>(pOther);
        return other != nullptr && other->mStore == mStore;
    }
    MetaClassDescription* GetArgumentDescription() const override { return mpType; }
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        if (pArg != nullptr && GlobalPrefsTypeMatches(pArgDescription, mpType))
            mStore(pArg);
    }

    POOLED_ALLOCATION("FunctionImpl")

private:
    void (*mStore)(const void*);
    MetaClassDescription* mpType;
};

template <auto Member, auto Tell = nullptr>
FunctionBase* MakePrefCallback()
{
    return new EnginePrefKeyCallback(&StorePref<Member, Tell>,
                                     GetMetaClassDescription<typename PrefMember<Member>::Type>());
}

template <auto Member, auto Tell = nullptr>
bool RemovePrefCallback(PropertySet& prefs, Symbol key)
{
    const EnginePrefKeyCallback pattern(&StorePref<Member, Tell>, nullptr);
    return prefs.RemoveKeyCallback(key, &pattern);
}

void TellLanguageDatabase(const String& name)
{
    if (GetEnginePrefsHooks().language.setLanguageDatabase != nullptr)
        GetEnginePrefsHooks().language.setLanguageDatabase(name);
}
void TellLanguage(const String& language)
{
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    if (hooks.language.setCurLanguage != nullptr)
        hooks.language.setCurLanguage(language);
    if (hooks.language.repointLanguageDatabases != nullptr)
        hooks.language.repointLanguageDatabases(language);
}
void TellDialogSystem(const bool& enable)
{
    if (GetEnginePrefsHooks().dialogs.enableDlgSystem != nullptr)
        GetEnginePrefsHooks().dialogs.enableDlgSystem(enable);
}
void TellDialogDebugging(const bool& enable)
{
    if (GetEnginePrefsHooks().dialogs.setDlgDebugging != nullptr)
        GetEnginePrefsHooks().dialogs.setDlgDebugging(enable);
}
void TellChoicePresentation(const Handle<PropertySet>& properties)
{
    if (GetEnginePrefsHooks().dialogs.setChoicePresentation != nullptr)
        GetEnginePrefsHooks().dialogs.setChoicePresentation(properties);
}
void TellWindowed(const bool& windowed)
{
    if (GetEnginePrefsHooks().window.applyWindowed != nullptr)
        GetEnginePrefsHooks().window.applyWindowed(windowed);
}
void TellWindowSize(const Vector2& size)
{
    if (GetEnginePrefsHooks().window.applyWindowSize != nullptr)
        GetEnginePrefsHooks().window.applyWindowSize(size);
}
// The animation switches are read while values blend, so they follow their keys directly.
void TellMirrorNonSkeletalAnimations(const bool& mirror)
{
    gMirrorNonSkeletalAnimations = mirror;
}
void TellSimplifiedLocationInfoBlending(const bool& simplified)
{
    SetSimplifiedLocationInfoBlending(simplified);
}

void TellFullscreenSize(const Vector2& size)
{
    if (GetEnginePrefsHooks().window.applyFullscreenSize != nullptr)
        GetEnginePrefsHooks().window.applyFullscreenSize(size);
}

struct EnginePrefRow
{
    const char* key;
    bool windowKey;
    FunctionBase* (*make)();
    bool (*remove)(PropertySet& prefs, Symbol key);
};

#define ENGINE_PREF_ROW(key, window, ...)                                             \
    {                                                                                 \
        key, window, &MakePrefCallback<__VA_ARGS__>, &RemovePrefCallback<__VA_ARGS__> \
    }

const EnginePrefRow kEnginePrefRows[] = {
    ENGINE_PREF_ROW("Volume Master", false, &EnginePrefValues::volumeMaster),
    ENGINE_PREF_ROW("Volume Voice", false, &EnginePrefValues::volumeVoice),
    ENGINE_PREF_ROW("Volume Sound", false, &EnginePrefValues::volumeSound),
    ENGINE_PREF_ROW("Volume Music", false, &EnginePrefValues::volumeMusic),
    ENGINE_PREF_ROW("Volume Ambient", false, &EnginePrefValues::volumeAmbient),
    ENGINE_PREF_ROW("Mute Voices", false, &EnginePrefValues::muteVoices),
    ENGINE_PREF_ROW("Audio Mix Master", false, &EnginePrefValues::mixMaster),
    ENGINE_PREF_ROW("Audio Mix Voice", false, &EnginePrefValues::mixVoice),
    ENGINE_PREF_ROW("Audio Mix Sound", false, &EnginePrefValues::mixSound),
    ENGINE_PREF_ROW("Audio Mix Music", false, &EnginePrefValues::mixMusic),
    ENGINE_PREF_ROW("Audio Mix Ambient", false, &EnginePrefValues::mixAmbient),
    ENGINE_PREF_ROW("Mirror Non-skeletal Animations", false, &EnginePrefValues::mirrorNonSkeletalAnimations,
                    &TellMirrorNonSkeletalAnimations),
    ENGINE_PREF_ROW("Use Simplified LocationInfo Blending", false, &EnginePrefValues::simplifiedLocationInfoBlending,
                    &TellSimplifiedLocationInfoBlending),
    ENGINE_PREF_ROW("Game Language Database", false, &EnginePrefValues::languageDatabase, &TellLanguageDatabase),
    ENGINE_PREF_ROW("Game Language", false, &EnginePrefValues::language, &TellLanguage),
    ENGINE_PREF_ROW("Enable Dialog System 2.0", false, &EnginePrefValues::dialogSystem2, &TellDialogSystem),
    ENGINE_PREF_ROW("Chore Agent Group Filter Includes Nonskeleton", false,
                    &EnginePrefValues::choreFilterIncludesNonskeleton),
    ENGINE_PREF_ROW("Dialog Debugging Mode", false, &EnginePrefValues::dialogDebugging, &TellDialogDebugging),
    ENGINE_PREF_ROW("Choice Presentation Properties", false, &EnginePrefValues::choicePresentation,
                    &TellChoicePresentation),
    ENGINE_PREF_ROW("Use Agent Metatables", false, &EnginePrefValues::useAgentMetatables),
    ENGINE_PREF_ROW("Windowed", true, &EnginePrefValues::windowed, &TellWindowed),
    ENGINE_PREF_ROW("Window Size", true, &EnginePrefValues::windowSize, &TellWindowSize),
    ENGINE_PREF_ROW("Fullscreen Size", true, &EnginePrefValues::fullscreenSize, &TellFullscreenSize),
};

#undef ENGINE_PREF_ROW

constexpr int32_t kEnginePrefRowCount = static_cast<int32_t>(sizeof(kEnginePrefRows) / sizeof(kEnginePrefRows[0]));
} // namespace

EnginePrefValues& GetEnginePrefValues()
{
    static EnginePrefValues sValues;
    return sValues;
}

void ResetEnginePrefValues()
{
    GetEnginePrefValues() = EnginePrefValues();
}

void BindEnginePrefKeys(PropertySet& prefs, bool windowKeys)
{
    for (const EnginePrefRow& row : kEnginePrefRows)
    {
        if (row.windowKey != windowKeys)
            continue;
        if (FunctionBase* callback = row.make())
            prefs.AddKeyCallback(Symbol(row.key), callback);
    }
}

void UnbindEnginePrefKeys(PropertySet& prefs)
{
    for (const EnginePrefRow& row : kEnginePrefRows)
        while (row.remove(prefs, Symbol(row.key)))
        {
        }
}

int32_t GetEnginePrefKeyCount()
{
    return kEnginePrefRowCount;
}

const char* GetEnginePrefKey(int32_t row)
{
    return row >= 0 && row < kEnginePrefRowCount ? kEnginePrefRows[row].key : nullptr;
}
