#pragma once

// LanguageDatabase (resource extension "langdb"): the older store of localised lines of one
// language, keyed by integer id. Exactly one database is current: the one named by the preference
// "Game Language Database". Main thread only.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "language/LanguageResource.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class LanguageDatabase
{
public:
    Map<int32_t, LanguageResource> mLanguageResources;
    String mName;

    LanguageResource* GetLanguageResource(int32_t id);
    // The first line (in id order) whose stored animation or voice is named by the file name, or
    // whose id is the non-zero number the file name starts with.
    LanguageResource* FindResourceByFile(const String& fileName);
    // The first line (in id order) named by the Symbol ("<id>.langres").
    LanguageResource* FindResourceByName(Symbol name);
    // Line creation is not offered: null.
    LanguageResource* CreateLanguageResource(int32_t id);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageDatabase>)
{
    return "LanguageDatabase";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageDatabase>();

// Makes the named database current: the previous one is released, the new one loaded and kept
// (non-purgeable), its locale word recorded and the current language set from its base name. The
// same database again, or a name that could be a path, changes nothing.
void SetLanguageDatabase(const String& name);
// Releases the current database (purgeable again) and empties the current handle.
void ClearLanguageDatabase();
// Lets the current database be evicted again without releasing it (engine shutdown).
void ReleaseLanguageDatabaseHold();
Handle<LanguageDatabase> GetCurrentLanguageDatabase();
// The C library locale word of the current database's language: "german", "french", "italian",
// "czech", "polish", "russian" or "spanish" when its base name is one of them (ignoring case),
// else "english"; empty before any database was applied. Only recorded: the process keeps its
// locale.
const String& GetLanguageDatabaseLocaleWord();

// Start-up: the descriptions of the older database, its map of lines and its handle.
void RegisterLanguageDatabaseTypes();
