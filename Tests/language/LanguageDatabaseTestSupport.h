#pragma once

// What the tests of the older language database share: databases made in the object cache.

#include <initializer_list>

#include "LanguageTestSupport.h"
#include "address/ResourceAddress.h"
#include "language/LanguageDatabase.h"
#include "resources/ObjCacheMgr.h"

// A loaded database in the object cache under the name, with lines of the given ids.
inline LanguageDatabase* MakeCachedDatabase(const char* name, std::initializer_list<int32_t> ids)
{
    Handle<LanguageDatabase> existing = Handle<LanguageDatabase>::HandleFromName(Symbol(name));
    LanguageDatabase* db = existing.IsLoaded() ? existing.GetObject() : nullptr;
    if (db == nullptr)
    {
        MetaClassDescription* type = GetMetaClassDescription<LanguageDatabase>();
        db = static_cast<LanguageDatabase*>(type->New());
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator), db, type);
    }
    db->mLanguageResources.clear();
    db->mName = name;
    for (int32_t id : ids)
    {
        LanguageResource& line = db->mLanguageResources[id];
        line.SetID(id);
        line.SetText(String::Format("line %d", id));
    }
    return db;
}

// Cases around the current older database: english and french declared, no database current at
// either end.
class OlderLanguageDatabaseFixture : public LocalizationFixture
{
protected:
    void SetUp() override
    {
        LocalizationFixture::SetUp();
        ClearLanguageDatabase();
        AddPatchSet("english");
        AddPatchSet("french");
        Localization::RegisterLanguage(MakeLanguage("english", 1));
        Localization::RegisterLanguage(MakeLanguage("french", 3));
    }
    void TearDown() override
    {
        ClearLanguageDatabase();
        LocalizationFixture::TearDown();
    }
};
