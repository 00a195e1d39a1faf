#include "app/platform/PlatformData.h"

#include "app/Platform_PC.h"
#include "app/platform/Platform.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"

namespace
{

PlatformData gPlatformData;

template <class T>
void TakeValue(PropertySet& set, const String& key, T& target)
{
    if (const T* value = set.GetKeyValue<T>(Symbol(key)))
        target = *value;
}

// A texture handle value, recognised by the name of its type: the platform data needs no texture
// description of its own, and a value of any other type is not taken.
void TakeTextureHandle(PropertySet& set, const Symbol& key, Handle<QXTexture>& target)
{
    const MetaClassDescription* type = set.GetKeyMetaClassDescription(key);
    if (type == nullptr || type->GetNameSymbol() != Symbol("Handle<QXTexture>"))
        return;
    if (const auto* value = static_cast<const HandleBase*>(set.GetKeyValuePtr(key, true)))
        static_cast<HandleBase&>(target) = *value;
}

// The language index the per-language accessors use: the current system language when its title
// is set.
int32_t SaveGameTextIndex()
{
    VHPlatform* platform = Platform::Get();
    const int32_t index = platform != nullptr ? platform->GetSystemLanguageIndex() : 0;
    if (index < 0 || index >= VHPlatform::kLanguageCount || gPlatformData.titles[index].empty())
        return 0;
    return index;
}

} // namespace

void PlatformData::SetConstructionDefaults()
{
    saveGameFile = "VHG";
    saveGameSize = kDefaultSaveGameSize;
    requireSignIn = false;
    titles[0] = "Varnholt Games";
}

void PlatformData::ClearTexts()
{
    saveGameFile.clear();
    for (int32_t i = 0; i < VHPlatform::kLanguageCount; ++i)
    {
        titles[i].clear();
        subtitles[i].clear();
        descriptions[i].clear();
    }
}

String PlatformData::LanguageKey(const char* baseKey, int32_t index)
{
    String key(baseKey);
    if (index > 0)
    {
        key.append(" ");
        key.append(VHPlatform::GetLanguageCodeName(index));
    }
    return key;
}

void PlatformData::ReadFrom(PropertySet& set)
{
    for (int32_t i = 0; i < VHPlatform::kLanguageCount; ++i)
    {
        TakeValue(set, LanguageKey("Save Game Title", i), titles[i]);
        TakeValue(set, LanguageKey("Save Game Subtitle", i), subtitles[i]);
        TakeValue(set, LanguageKey("Save Game Description", i), descriptions[i]);
    }
    TakeValue(set, String("Save Game File"), saveGameFile);
    TakeValue(set, String("Save Game Icon"), saveGameIcon);
    TakeValue(set, String("Save Game Size"), saveGameSize);
    TakeValue(set, String("Require Sign In"), requireSignIn);
    TakeTextureHandle(set, Symbol("Reset Texture"), resetTexture);
}

namespace Platform
{

PlatformData& GetPlatformData()
{
    return gPlatformData;
}

void LoadPlatformData()
{
    Handle<PropertySet> handle;
    handle.SetObject(ResourceAddress("platform.prop"), GetMetaClassDescription<PropertySet>());
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        record->EnsureLoaded();
    if (PropertySet* set = handle.IsLoaded() ? handle.GetObject() : nullptr)
        gPlatformData.ReadFrom(*set);
    if (Platform_PC* platform = Platform::Get())
        platform->OnPlatformDataLoaded(handle);
}

const String& GetSaveGameTitle()
{
    return gPlatformData.titles[SaveGameTextIndex()];
}

const String& GetSaveGameSubtitle()
{
    return gPlatformData.subtitles[SaveGameTextIndex()];
}

const String& GetSaveGameDescription()
{
    return gPlatformData.descriptions[SaveGameTextIndex()];
}

const String& GetSaveGameFileName()
{
    return gPlatformData.saveGameFile;
}

const String& GetSaveGameIcon()
{
    return gPlatformData.saveGameIcon;
}

int32_t GetSaveGameSize()
{
    return gPlatformData.saveGameSize;
}

bool GetRequireSignIn()
{
    return gPlatformData.requireSignIn;
}

const Handle<QXTexture>& GetResetTexture()
{
    return gPlatformData.resetTexture;
}

} // namespace Platform
