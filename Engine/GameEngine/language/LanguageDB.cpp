#include "language/LanguageDB.h"

#include <cstdlib>

#include "address/ResourceRootLocation.h"
#include "language/Localization.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"

namespace
{
LinkedList<LanguageDB>& LoadedLanguageDBs()
{
    static LinkedList<LanguageDB> sLoaded;
    return sLoaded;
}

uint32_t gCurrentProjectID = 0;
bool gFollowAliasChains = false;

// The per-language database files of each language, collected on first use for that language.
Map<Symbol, ResourceNameSet>& PerLanguageDatabaseNames()
{
    static Map<Symbol, ResourceNameSet> sNames;
    return sNames;
}

bool NamesAPath(const String& text)
{
    return text.find('/') != String::npos || text.find('\\') != String::npos || text.find("..") != String::npos;
}

const ResourceNameSet& PerLanguageDatabases(const String& language)
{
    static const ResourceNameSet sNone;
    if (language.empty() || NamesAPath(language))
        return sNone;
    const Symbol key(language);
    auto it = PerLanguageDatabaseNames().find(key);
    if (it != PerLanguageDatabaseNames().end())
        return it->second;
    ResourceNameSet& names = PerLanguageDatabaseNames()[key];
    const char* extension = GetMetaClassDescription<LanguageDB>()->mpExt;
    const String pattern = String("*_") + language + "." + extension;
    GetRootResourceNameSymbols(names, &pattern);
    return names;
}

LanguageRes* FindInDatabase(LanguageDB& db, uint32_t id)
{
    return db.GetLanguageRes(id);
}

// The alias's line (following further while the chain bit is set, within the hop budget).
LanguageRes* FollowAlias(LanguageRes* line, LanguageDB** ppDB, int32_t hopsLeft);

LanguageRes* FindLanguageResHops(uint32_t id, LanguageDB** ppDB, bool followAlias, int32_t hopsLeft)
{
    if (ppDB != nullptr)
        *ppDB = nullptr;
    uint32_t project = 0;
    uint32_t database = 0;
    uint32_t local = 0;
    SplitLanguageResID(id, project, database, local);
    LanguageDB* found = nullptr;
    LanguageRes* line = nullptr;
    for (LanguageDB* db = LanguageDB::GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if (db->mFlags.Test(LanguageDB::eFlag_Disabled) || db->miUniqueID != static_cast<int32_t>(database) ||
            db->mProjectID != project)
            continue;
        line = FindInDatabase(*db, id);
        found = db;
        break;
    }
    if (line == nullptr)
    {
        for (LanguageDB* db = LanguageDB::GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
        {
            if (db->mFlags.Test(LanguageDB::eFlag_Disabled) || !db->ContainsID(id))
                continue;
            line = FindInDatabase(*db, id);
            found = db;
            break;
        }
    }
    if (line == nullptr)
    {
        found = nullptr;
        for (LanguageDB* db = LanguageDB::GetFirstLoaded(); db != nullptr && line == nullptr; db = db->GetNextLoaded())
        {
            if (db->mFlags.Test(LanguageDB::eFlag_Disabled))
                continue;
            line = FindInDatabase(*db, id);
            found = line != nullptr ? db : nullptr;
        }
    }
    if (line == nullptr)
        return nullptr;
    if (ppDB != nullptr)
    {
        *ppDB = found;
        found->MoveToHead();
    }
    if (followAlias && line->mIDAlias != 0)
        return FollowAlias(line, ppDB, hopsLeft);
    return line;
}

LanguageRes* FollowAlias(LanguageRes* line, LanguageDB** ppDB, int32_t hopsLeft)
{
    if (hopsLeft <= 0)
        return line;
    if (ppDB != nullptr)
        *ppDB = nullptr;
    return FindLanguageResHops(line->mIDAlias, ppDB, GetFollowAliasChains(), hopsLeft - 1);
}
} // namespace

LanguageDB::LanguageDB() : mProjectID(gCurrentProjectID) {}

LanguageDB::LanguageDB(const LanguageDB& other)
    : UID::Owner(other), UID::Generator(other), ListNode<LanguageDB>(), mLanguageResources(other.mLanguageResources),
      mRegistry(other.mRegistry), mCachedLocalizeInfo(other.mCachedLocalizeInfo), mProjectID(other.mProjectID),
      mFlags(other.mFlags), mbLocalizeInfoCached(other.mbLocalizeInfoCached),
      mExpandedIDRanges(other.mExpandedIDRanges), mOwner(other.mOwner)
{
}

LanguageDB::~LanguageDB()
{
    if (mbInLoadedList)
        RemoveFromLoadedList();
}

MetaClassDescription* LanguageDB::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<LanguageDB>();
}

LanguageRes* LanguageDB::FindLanguageRes(uint32_t id, LanguageDB** ppDB, bool followAlias)
{
    return FindLanguageResHops(id, ppDB, followAlias, kMaxAliasHops);
}

LanguageRes* LanguageDB::FindLanguageResByResName(Symbol name, LanguageDB** ppDB, bool followAlias)
{
    if (ppDB != nullptr)
        *ppDB = nullptr;
    // Nothing this walk does names, makes or removes a line: one reading of the count serves every
    // database's index.
    const uint64_t changes = LanguageResName::GetChangeCount();
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if (!db->IsVisible())
            continue;
        LanguageRes* line = db->FindLineByResName(name, changes);
        if (line == nullptr)
            continue;
        if (ppDB != nullptr || (followAlias && line->mIDAlias != 0)) [[unlikely]]
            return AnswerFoundByResName(line, db, ppDB, followAlias);
        return line;
    }
    return FindByResNameInLanguageFiles(name, ppDB, followAlias);
}

LanguageRes* LanguageDB::FindByResNameInLanguageFiles(Symbol name, LanguageDB** ppDB, bool followAlias)
{
    // Every visible loaded database was looked in: the files' databases skip those.
    Set<int32_t> visited;
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if (db->IsVisible())
            visited.insert(db->miUniqueID);
    }
    for (const Symbol& file : PerLanguageDatabases(GetCurLanguage()))
    {
        Handle<LanguageDB> handle = Handle<LanguageDB>::HandleFromName(file);
        LanguageDB* db = handle.GetObject();
        if (db == nullptr || !db->IsVisible() || visited.count(db->miUniqueID) != 0)
            continue;
        if (LanguageRes* line = db->FindLineByResName(name))
            return AnswerFoundByResName(line, db, ppDB, followAlias);
    }
    return nullptr;
}

LanguageRes* LanguageDB::AnswerFoundByResName(LanguageRes* line, LanguageDB* db, LanguageDB** ppDB, bool followAlias)
{
    if (ppDB != nullptr)
    {
        *ppDB = db;
        db->MoveToHead();
    }
    if (followAlias && line->mIDAlias != 0)
    {
        if (ppDB != nullptr)
            *ppDB = nullptr;
        return FindLanguageRes(line->mIDAlias, ppDB, false);
    }
    return line;
}

LanguageRes* LanguageDB::FindLanguageResByName(const String& name, LanguageDB** ppDB, bool followAlias)
{
    if (ppDB != nullptr)
        *ppDB = nullptr;
    if (name.empty())
        return nullptr;
    String base = name;
    base.RemoveExtension();
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(base.c_str(), &end, 10);
    const uint32_t id = end != base.c_str() ? static_cast<uint32_t>(parsed) : 0;
    const Symbol nameSymbol(name);
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if (!db->IsVisible())
            continue;
        LanguageRes* line = id != 0 ? db->GetLanguageRes(id) : nullptr;
        for (auto it = db->mLanguageResources.begin(); line == nullptr && it != db->mLanguageResources.end(); ++it)
        {
            if (it->second.mhAnimation.GetObjectName() == nameSymbol ||
                it->second.mhVoiceData.GetObjectName() == nameSymbol)
                line = &it->second;
        }
        if (line == nullptr)
            continue;
        if (ppDB != nullptr)
        {
            *ppDB = db;
            db->MoveToHead();
        }
        if (followAlias && line->mIDAlias != 0)
        {
            if (ppDB != nullptr)
                *ppDB = nullptr;
            return FindLanguageRes(line->mIDAlias, ppDB, false);
        }
        return line;
    }
    return nullptr;
}

void LanguageDB::CollectDatabasesHolding(uint32_t id, DCArray<LanguageDB*>& out, bool skipDisabled)
{
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if ((skipDisabled && !db->IsVisible()) || db->GetLanguageRes(id) == nullptr)
            continue;
        out.Push(db);
    }
}

LanguageDB* LanguageDB::FindDatabase(int32_t databaseID, bool skipDisabled)
{
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        if ((!skipDisabled || db->IsVisible()) && db->miUniqueID == databaseID)
            return db;
    }
    return nullptr;
}

LanguageDB* LanguageDB::FindDatabaseWithAlias(uint32_t id)
{
    for (LanguageDB* db = GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
    {
        for (const auto& [key, line] : db->mLanguageResources)
        {
            if (line.mIDAlias == id)
                return db;
        }
    }
    return nullptr;
}

LanguageDB* LanguageDB::GetFirstLoaded()
{
    return LoadedLanguageDBs().GetHead();
}

int32_t LanguageDB::GetLoadedCount()
{
    return LoadedLanguageDBs().GetCount();
}

LanguageRes* LanguageDB::ScanForResName(Symbol name)
{
    for (auto& [key, line] : mLanguageResources)
    {
        if (line.mResName == name)
            return &line;
    }
    return nullptr;
}

LanguageRes* LanguageDB::FindLineByResName(Symbol name)
{
    return FindLineByResName(name, LanguageResName::GetChangeCount());
}

LanguageRes* LanguageDB::FindLineByResNameOutOfDate(Symbol name, uint64_t changes)
{
    const bool settled = changes == mLastNameLookupChanges;
    mLastNameLookupChanges = changes;
    if (!settled)
        return ScanForResName(name);
    mNameIndex.clear();
    mNameIndex.reserve(mLanguageResources.size());
    // In id order, and a name already placed keeps its line: the first in id order answers.
    for (auto& [key, line] : mLanguageResources)
        mNameIndex.emplace(line.mResName.GetCRC(), &line);
    mNameIndexChanges = changes;
    mNameIndexLines = mLanguageResources.size();
    return FindIndexedLine(name);
}

LanguageRes* LanguageDB::GetLanguageRes(uint32_t id)
{
    auto it = mLanguageResources.find(static_cast<ulong32>(id));
    return it == mLanguageResources.end() ? nullptr : &it->second;
}

bool LanguageDB::ContainsID(uint32_t id) const
{
    if (id == 0)
        return true;
    for (int32_t i = 0; i < mExpandedIDRanges.GetSize(); ++i)
    {
        const ProjectDatabaseIDPair& pair = mExpandedIDRanges[i];
        const uint32_t database = static_cast<uint32_t>(pair.mDBID);
        const uint32_t low = MakeLanguageResID(pair.mProjectID, database, kLanguageLocalIDRange.mMin);
        const uint32_t high = MakeLanguageResID(pair.mProjectID, database, kLanguageLocalIDRange.mMax);
        if (id >= low && id <= high)
            return true;
    }
    return false;
}

uint32_t LanguageDB::MakeResID(uint32_t localID) const
{
    return MakeLanguageResID(gCurrentProjectID, static_cast<uint32_t>(miUniqueID), localID);
}

void LanguageDB::CollectResourceIDs(Set<int>& out, bool all) const
{
    for (const auto& [key, line] : mLanguageResources)
    {
        const uint32_t id = static_cast<uint32_t>(key);
        if (all ? id != 0 : !ContainsID(id))
            out.insert(static_cast<int>(id));
    }
}

const LocalizeInfo& LanguageDB::GetLanguageSelector()
{
    if (!mbLocalizeInfoCached)
    {
        ::GetLanguageSelector(mCachedLocalizeInfo, &GetLocalizationRegistry());
        mbLocalizeInfoCached = true;
    }
    return mCachedLocalizeInfo;
}

const LocalizationRegistry& LanguageDB::GetLocalizationRegistry()
{
    if (IsLocalizationRegistryEnabled())
    {
        Handle<LocalizationRegistry> master = GetMasterLocalizationRegistry();
        if (const LocalizationRegistry* registry = master.GetObject())
            return *registry;
    }
    return mRegistry;
}

void LanguageDB::ClearResources()
{
    mLanguageResources.clear();
    mRegistry.Clear();
    ResetNextUniqueID();
}

bool LanguageDB::AddToLoadedList()
{
    if (mbInLoadedList)
        return false;
    LoadedLanguageDBs().AddTail(this);
    mbInLoadedList = true;
    return true;
}

bool LanguageDB::RemoveFromLoadedList()
{
    if (!mbInLoadedList)
        return false;
    LoadedLanguageDBs().Remove(this);
    mbInLoadedList = false;
    return true;
}

void LanguageDB::MoveToHead()
{
    LinkedList<LanguageDB>& loaded = LoadedLanguageDBs();
    if (!mbInLoadedList || loaded.GetHead() == this)
        return;
    loaded.Remove(this);
    loaded.InsertBefore(this, loaded.GetHead());
}

void LanguageDB::SetOwnerHandleInfo(HandleObjectInfo* pRecord)
{
    mOwner = HandleBase(pRecord);
}

uint32_t GetCurrentProjectID()
{
    return gCurrentProjectID;
}

void SetCurrentProjectID(uint32_t id)
{
    gCurrentProjectID = id;
}

bool GetFollowAliasChains()
{
    return gFollowAliasChains;
}

void SetFollowAliasChains(bool follow)
{
    gFollowAliasChains = follow;
}

String MakeLanguageDBFileName(const String& base, const String& suffix)
{
    if (NamesAPath(base) || NamesAPath(suffix))
        return String();
    String name = base;
    name.RemoveExtension();
    name += "_";
    name += suffix;
    name += ".";
    name += GetMetaClassDescription<LanguageDB>()->mpExt;
    name.ToLower();
    return name;
}
