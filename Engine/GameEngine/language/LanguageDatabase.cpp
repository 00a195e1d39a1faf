#include "language/LanguageDatabase.h"

#include <cstdlib>
#include <strings.h>

#include "language/LanguageResource.h"
#include "language/Localization.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{
struct CurrentLanguageDatabase
{
    Handle<LanguageDatabase> mHandle;
    String mLocaleWord;
};

CurrentLanguageDatabase& CurrentOlderDatabase()
{
    static CurrentLanguageDatabase sCurrent;
    return sCurrent;
}

const char* const kLocaleWords[] = {"german", "french", "italian", "czech", "polish", "russian", "spanish"};
const char kDefaultLocaleWord[] = "english";

bool NamesAPathOrParent(const String& name)
{
    return name.find('/') != String::npos || name.find('\\') != String::npos || name.find("..") != String::npos;
}
} // namespace

LanguageResource* LanguageDatabase::GetLanguageResource(int32_t id)
{
    auto it = mLanguageResources.find(id);
    return it == mLanguageResources.end() ? nullptr : &it->second;
}

LanguageResource* LanguageDatabase::FindResourceByFile(const String& fileName)
{
    const Symbol name(fileName);
    const int32_t leading = std::atoi(fileName.c_str());
    for (auto& [id, line] : mLanguageResources)
    {
        if (name == line.mhAnimation.GetObjectName() || name == line.mhVoiceData.GetObjectName() ||
            (leading != 0 && leading == line.mId))
            return &line;
    }
    return nullptr;
}

LanguageResource* LanguageDatabase::FindResourceByName(Symbol name)
{
    for (auto& [id, line] : mLanguageResources)
    {
        if (line.GetName() == name)
            return &line;
    }
    return nullptr;
}

LanguageResource* LanguageDatabase::CreateLanguageResource(int32_t)
{
    return nullptr;
}

void SetLanguageDatabase(const String& name)
{
    if (NamesAPathOrParent(name))
        return;
    const Handle<LanguageDatabase> requested = Handle<LanguageDatabase>::HandleFromName(Symbol(name));
    CurrentLanguageDatabase& current = CurrentOlderDatabase();
    if (requested == current.mHandle)
        return;
    ClearLanguageDatabase();
    current.mHandle = requested;
    if (current.mHandle.GetObject() == nullptr)
        return;
    String base = name;
    base.RemoveExtension();
    current.mLocaleWord = kDefaultLocaleWord;
    for (const char* word : kLocaleWords)
    {
        if (strcasecmp(base.c_str(), word) == 0)
        {
            current.mLocaleWord = word;
            break;
        }
    }
    if (HandleObjectInfo* record = current.mHandle.GetHandleObjectInfo())
        record->SetNonPurgable(true);
    SetCurLanguage(base);
}

void ClearLanguageDatabase()
{
    CurrentLanguageDatabase& current = CurrentOlderDatabase();
    const bool wasCurrent = !current.mHandle.IsEmpty();
    ReleaseLanguageDatabaseHold();
    current.mHandle.Clear();
    // Line handles were handed records living inside the database that goes: unloaded, they find
    // their line in the next current database, and never point into one that may be freed.
    if (ObjCacheMgr* cache = wasCurrent ? ObjCacheMgr::Get() : nullptr)
        cache->UnloadAllOfType(GetMetaClassDescription<LanguageResource>());
}

void ReleaseLanguageDatabaseHold()
{
    if (HandleObjectInfo* record = CurrentOlderDatabase().mHandle.GetHandleObjectInfo())
        record->SetNonPurgable(false);
}

Handle<LanguageDatabase> GetCurrentLanguageDatabase()
{
    return CurrentOlderDatabase().mHandle;
}

const String& GetLanguageDatabaseLocaleWord()
{
    return CurrentOlderDatabase().mLocaleWord;
}
