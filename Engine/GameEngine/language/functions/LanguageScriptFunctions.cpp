// The language-database script functions. Texts are pushed whole (lua_pushlstring); lines of the
// newer store are named by decimal id texts.

#include "language/functions/LanguageScriptFunctions.h"

#include "language/functions/SubtitleScriptFunctions.h"

#include "language/LanguageDB.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageResIDText.h"
#include "language/Localization.h"
#include "language/PhonemeTable.h"
#include "language/TextAnnotations.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
const Symbol kScriptGameLanguageDatabaseKey("Game Language Database");

void PushWholeText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.length());
}

LanguageDatabase* DatabaseArgument(lua_State* L, Handle<LanguageDatabase>& held)
{
    GetHandleFromLua(held, L, 1);
    return held.GetObject();
}

LanguageResource* LineArgument(LanguageDatabase* db, lua_State* L, int index)
{
    return db != nullptr ? db->GetLanguageResource(LuaReadInt(L, index)) : nullptr;
}

String FileNameArgument(lua_State* L, int index)
{
    String name;
    LuaReadText(L, index, name);
    return name;
}

int luaLanguageSetDatabase(lua_State* L)
{
    Handle<LanguageDatabase> held;
    LanguageDatabase* db = DatabaseArgument(L, held);
    lua_settop(L, 0);
    if (db == nullptr)
        return 0;
    const String name = db->mName;
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    if (PropertySet* prefs = prefsHandle.GetObject())
        prefs->SetKeyValue(kScriptGameLanguageDatabaseKey, name);
    SetLanguageDatabase(name);
    return 0;
}

int luaLanguageGetDatabase(lua_State* L)
{
    lua_settop(L, 0);
    Handle<LanguageDatabase> current = GetCurrentLanguageDatabase();
    if (current.GetObject() == nullptr)
        lua_pushnil(L);
    else
        PushHandle(L, current);
    return lua_gettop(L);
}

int luaLanguageGetCurLanguage(lua_State* L)
{
    lua_settop(L, 0);
    String name;
    Handle<LanguageDatabase> current = GetCurrentLanguageDatabase();
    if (const LanguageDatabase* db = current.GetObject())
    {
        name = db->mName;
        name.RemoveExtension();
    }
    PushWholeText(L, name);
    return 1;
}

// Line creation is not offered by the older store: the database stays as it is.
int luaLanguageDatabaseAdd(lua_State* L)
{
    Handle<LanguageDatabase> held;
    LanguageDatabase* db = DatabaseArgument(L, held);
    String text;
    LuaReadText(L, 2, text);
    Handle<Animation> animation;
    GetHandleFromLua(animation, L, 3);
    Handle<SoundData> voice;
    GetHandleFromLua(voice, L, 4);
    lua_settop(L, 0);
    LanguageResource* line = db != nullptr ? db->CreateLanguageResource(-1) : nullptr;
    if (line == nullptr)
        return 0;
    line->SetText(text);
    line->SetAnimation(animation);
    line->SetVoiceData(voice);
    line->SetFlagsValue(0);
    return 0;
}

int luaLanguageGetResource(lua_State* L)
{
    Handle<LanguageDatabase> held;
    LanguageResource* line = LineArgument(DatabaseArgument(L, held), L, 2);
    lua_settop(L, 0);
    Ptr<ScriptObject> object =
        line != nullptr ? GetOrCreateScriptObject(line, GetMetaClassDescription<LanguageResource>()) : nullptr;
    if (object)
        object->PushToLua(L);
    else
        lua_pushnil(L);
    return 1;
}

int luaLanguageGetRecordLipSyncIgnoreText(lua_State* L)
{
    Handle<LanguageDatabase> held;
    const LanguageResource* line = LineArgument(DatabaseArgument(L, held), L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, line != nullptr && line->mFlags.Test(LanguageResource::eFlag_LipsyncIgnoreText));
    return 1;
}

int luaLanguageGetTextFromID(lua_State* L)
{
    const int count = lua_gettop(L);
    Handle<LanguageDatabase> held;
    const LanguageResource* line = LineArgument(DatabaseArgument(L, held), L, 2);
    const bool strip = count >= 3 ? LuaReadBool(L, 3) : StripDirectorsCommentsByPreference();
    lua_settop(L, 0);
    String text = line != nullptr ? line->mText : String();
    if (strip)
        StripTextAnnotations(text);
    PushWholeText(L, text);
    return 1;
}

LanguageResource* LineByFileArgument(lua_State* L, Handle<LanguageDatabase>& held)
{
    LanguageDatabase* db = DatabaseArgument(L, held);
    const String file = FileNameArgument(L, 2);
    lua_settop(L, 0);
    return db != nullptr ? db->FindResourceByFile(file) : nullptr;
}

int luaLanguageGetTextFromFile(lua_State* L)
{
    Handle<LanguageDatabase> held;
    const LanguageResource* line = LineByFileArgument(L, held);
    PushWholeText(L, line != nullptr ? line->mText : String());
    return 1;
}

int luaLanguageGetPrefixFromFile(lua_State* L)
{
    Handle<LanguageDatabase> held;
    const LanguageResource* line = LineByFileArgument(L, held);
    PushWholeText(L, line != nullptr ? line->mPrefix : String());
    return 1;
}

int luaLanguageGetIDFromFile(lua_State* L)
{
    Handle<LanguageDatabase> held;
    const LanguageResource* line = LineByFileArgument(L, held);
    lua_pushnumber(L, static_cast<lua_Number>(line != nullptr ? line->mId : 0));
    return 1;
}

int luaLanguageSetAnimationFile(lua_State* L)
{
    Handle<LanguageDatabase> held;
    LanguageResource* line = LineArgument(DatabaseArgument(L, held), L, 2);
    const String name = FileNameArgument(L, 3);
    lua_settop(L, 0);
    if (line == nullptr)
        return 0;
    Handle<Animation> animation;
    animation.SetObject(ResourceAddress(Symbol(name)), GetMetaClassDescription<Animation>());
    line->SetAnimation(animation);
    return 0;
}

// The table's entry for the phoneme names the resource when it is an animation or a chore (other
// resources, or a table or resource that does not load, change nothing).
int luaPhonemeTableAddAnimation(lua_State* L)
{
    Handle<PhonemeTable> table;
    GetHandleFromLua(table, L, 1);
    const Symbol phoneme(FileNameArgument(L, 2));
    HandleBase resource;
    GetHandleObjectInfoFromLua(resource, L, 3);
    lua_settop(L, 0);
    PhonemeTable* tableObject = table.GetObject();
    HandleObjectInfo* record = resource.GetHandleObjectInfo();
    if (tableObject == nullptr || record == nullptr || resource.GetObject() == nullptr)
        return 0;
    if (record->GetType() == GetMetaClassDescription<Animation>())
        tableObject->AddAnimation(phoneme, Handle<Animation>(record));
    else if (record->GetType() == GetMetaClassDescription<Chore>())
        tableObject->AddChore(phoneme, Handle<Chore>(record));
    return 0;
}

int luaLangGetCurLanguage(lua_State* L)
{
    lua_settop(L, 0);
    String language = GetCurLanguage();
    PushWholeText(L, language.ToLower());
    return 1;
}

int luaLangSetCurLanguage(lua_State* L)
{
    Symbol language;
    if (IsLuaSymbol(L, 1))
        language = GetSymbolFromLua(L, 1);
    else
    {
        String text;
        LuaReadText(L, 1, text);
        language = Symbol(text);
    }
    SetCurLanguage(language);
    lua_settop(L, 0);
    return 0;
}

// The line of the id text (following aliases) and the selector of its database.
LanguageRes* NewerLineArgument(lua_State* L, LocalizeInfo& selector)
{
    String text;
    LuaReadText(L, 1, text);
    LanguageDB* db = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(ParseLanguageResIDText(text.c_str()), &db, true);
    if (line == nullptr || db == nullptr)
        return nullptr;
    selector = db->GetLanguageSelector();
    return line;
}

int luaLangGetPrefixFromID(lua_State* L)
{
    LocalizeInfo selector;
    LanguageRes* line = NewerLineArgument(L, selector);
    lua_settop(L, 0);
    PushWholeText(L, line != nullptr ? line->GetPrefix(selector) : String());
    return 1;
}

int luaLangGetTextFromID(lua_State* L)
{
    const int count = lua_gettop(L);
    LocalizeInfo selector;
    LanguageRes* line = NewerLineArgument(L, selector);
    const bool strip = count >= 2 ? LuaReadBool(L, 2) : StripDirectorsCommentsByPreference();
    lua_settop(L, 0);
    String text = line != nullptr ? line->GetText(selector) : String();
    if (strip)
        StripTextAnnotations(text);
    PushWholeText(L, text);
    return 1;
}

// In the order of the interface's list of the language-database category (the subtitles' advance
// comes with them, SubtitleScriptFunctions.cpp).
const ScriptFunctionEntry kLanguageScriptFunctionEntries[] = {
    {"LangGetTextFromID", &luaLangGetTextFromID},
    {"LangGetPrefixFromID", &luaLangGetPrefixFromID},
    {"LangSetCurLanguage", &luaLangSetCurLanguage},
    {"LangGetCurLanguage", &luaLangGetCurLanguage},
    {"LanguageSetAnimationFile", &luaLanguageSetAnimationFile},
    {"LanguageGetIDFromFile", &luaLanguageGetIDFromFile},
    {"LanguageGetPrefixFromFile", &luaLanguageGetPrefixFromFile},
    {"LanguageGetTextFromFile", &luaLanguageGetTextFromFile},
    {"LanguageGetTextFromID", &luaLanguageGetTextFromID},
    {"LanguageGetRecordLipSyncIgnoreText", &luaLanguageGetRecordLipSyncIgnoreText},
    {"LanguageGetResource", &luaLanguageGetResource},
    {"LanguageDatabaseAdd", &luaLanguageDatabaseAdd},
    {"LanguageGetCurLanguage", &luaLanguageGetCurLanguage},
    {"LanguageGetDatabase", &luaLanguageGetDatabase},
    {"LanguageSetDatabase", &luaLanguageSetDatabase},
    {"PhonemeTableAddAnimation", &luaPhonemeTableAddAnimation},
};

const ScriptFunctionCategory kLanguageScriptFunctions = {
    25, nullptr, kLanguageScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kLanguageScriptFunctionEntries) / sizeof(kLanguageScriptFunctionEntries[0]))};
} // namespace

bool StripDirectorsCommentsByPreference()
{
    static const Symbol sKey("Strip director's comments");
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    const bool* strip = prefs != nullptr ? prefs->GetKeyValue<bool>(sKey) : nullptr;
    return strip == nullptr || *strip;
}

bool ContributeLocalizationScriptFunctions();
void RemoveLocalizationScriptFunctions();

bool ContributeLanguageScriptFunctions()
{
    AddScriptFunctionContribution(kLanguageScriptFunctions);
    ContributeSubtitleScriptFunctions();
    return ContributeLocalizationScriptFunctions();
}

void RemoveLanguageScriptFunctions()
{
    RemoveLocalizationScriptFunctions();
    RemoveSubtitleScriptFunctions();
    RemoveScriptFunctionContribution(kLanguageScriptFunctions);
}
