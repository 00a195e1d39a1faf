#pragma once

// LanguageDB (resource extension "landb"): the newer store of localised lines, keyed by their
// language resource id (language/LanguageResID.h). Every database whose stored form has been read
// (its own "landb" file, or the dialog that embeds it) sits in one process-wide list of loaded
// databases, and every lookup of a line walks that list from its head; a lookup that reports the
// database it found moves that database to the head. A database caches the language selector with
// which its lines pick their text, for its whole life. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Flags.h"
#include "core/object/ListNode.h"
#include "language/LanguageRes.h"
#include "language/LanguageResID.h"
#include "language/LocalizationRegistry.h"
#include "meta/IntrinsicTypes.h"
#include "meta/MetaFwd.h"
#include "meta/UID.h"
#include "resources/HandleBase.h"
#include "resources/language/LocalizeInfo.h"

class HandleObjectInfo;

struct ProjectDatabaseIDPair
{
    uint32_t mProjectID = 0;
    int32_t mDBID = UID::kInvalidUniqueID;
};

class LanguageDB : public UID::Owner, public UID::Generator, public ListNode<LanguageDB>
{
public:
    enum : uint32_t
    {
        // Hides the database from every lookup (it keeps its place in the list).
        eFlag_Disabled = 1,
    };

    // Lines by id; the key type is described as "unsigned long".
    using ResourceMap = Map<ulong32, LanguageRes>;

    LanguageDB();
    LanguageDB(const LanguageDB& other);
    LanguageDB& operator=(const LanguageDB& other) = delete;
    ~LanguageDB() override;

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // --- Lookups over every loaded database -------------------------------------------------------
    // The line of the id: first the database whose ids match the id's project and database fields,
    // then the first whose expanded ranges contain it, then any that holds it. With ppDB the
    // database found is reported and moved to the head. With followAlias a line that names an alias
    // is replaced by the alias's line (one more hop only while the dialog manager's chain bit is
    // set; a chain stops after kMaxAliasHops hops in any case).
    static LanguageRes* FindLanguageRes(uint32_t id, LanguageDB** ppDB, bool followAlias);
    // The line whose mResName is the name, over the loaded databases and then the per-language
    // database files of the current language.
    static LanguageRes* FindLanguageResByResName(Symbol name, LanguageDB** ppDB, bool followAlias);
    // Per database: the line of the decimal id the name starts with, else the first line whose
    // animation or voice is named by the name.
    static LanguageRes* FindLanguageResByName(const String& name, LanguageDB** ppDB, bool followAlias);
    static void CollectDatabasesHolding(uint32_t id, DCArray<LanguageDB*>& out, bool skipDisabled);
    static LanguageDB* FindDatabase(int32_t databaseID, bool skipDisabled);
    static LanguageDB* FindDatabaseWithAlias(uint32_t id);
    // The loaded databases, head first.
    static LanguageDB* GetFirstLoaded();
    LanguageDB* GetNextLoaded() { return LinkedList<LanguageDB>::Next(this); }
    static int32_t GetLoadedCount();

    // --- One database -----------------------------------------------------------------------------
    LanguageRes* GetLanguageRes(uint32_t id);
    // The first line in id order whose mResName is the name, or null.
    LanguageRes* FindLineByResName(Symbol name);
    // True for id 0, and for an id within an expanded range's (project, database) interval.
    bool ContainsID(uint32_t id) const;
    uint32_t MakeResID(uint32_t localID) const;
    void CollectResourceIDs(Set<int>& out, bool all) const;
    // The selector, computed on first use and then kept for the database's life.
    const LocalizeInfo& GetLanguageSelector();
    const LocalizationRegistry& GetLocalizationRegistry();
    void ClearResources();

    bool AddToLoadedList();
    bool RemoveFromLoadedList();
    bool IsInLoadedList() const { return mbInLoadedList; }
    void SetOwnerHandleInfo(HandleObjectInfo* pRecord);
    HandleObjectInfo* GetHandleObjectInfo() const { return mOwner.GetHandleObjectInfo(); }

    ResourceMap mLanguageResources;
    LocalizationRegistry mRegistry;
    LocalizeInfo mCachedLocalizeInfo;
    uint32_t mProjectID = 0;
    Flags mFlags;
    bool mbInLoadedList = false;
    bool mbLocalizeInfoCached = false;
    DCArray<ProjectDatabaseIDPair> mExpandedIDRanges;

    // How many alias hops one lookup follows at most, whatever the chain bit says.
    static constexpr int32_t kMaxAliasHops = 8;

    // Moves a listed database to the head of the loaded list.
    void MoveToHead();

private:
    bool IsVisible() const { return !mFlags.Test(eFlag_Disabled); }
    LanguageRes* ScanForResName(Symbol name);

    // The lookup by name with the name change count read by the caller: the index answers while it
    // is up to date; the rest (a scan, or building the index again) stays out of the caller's way.
    LanguageRes* FindLineByResName(Symbol name, uint64_t changes)
    {
        // The map itself can change hands (swapped or moved) without a line being made or let go.
        if (changes == mNameIndexChanges && mNameIndexLines == mLanguageResources.size()) [[likely]]
            return FindIndexedLine(name);
        return FindLineByResNameOutOfDate(name, changes);
    }
    // The name's bucket walked here rather than through find(), which stays out of line and takes
    // the key through memory: the same nodes in the same order, with the key kept in a register.
    LanguageRes* FindIndexedLine(Symbol name) const
    {
        const uint64_t crc = name.GetCRC();
        const size_t bucket = mNameIndex.bucket(crc);
        for (auto it = mNameIndex.begin(bucket), end = mNameIndex.end(bucket); it != end; ++it)
        {
            if (it->first == crc)
                return it->second;
        }
        return nullptr;
    }
    [[gnu::noinline]] LanguageRes* FindLineByResNameOutOfDate(Symbol name, uint64_t changes);
    // The per-language database files of the current language, once no loaded database had the
    // name.
    [[gnu::noinline]] static LanguageRes* FindByResNameInLanguageFiles(Symbol name, LanguageDB** ppDB,
                                                                       bool followAlias);
    // Reports the database found (moving it to the head) and follows the line's alias.
    [[gnu::noinline]] static LanguageRes* AnswerFoundByResName(LanguageRes* line, LanguageDB* db, LanguageDB** ppDB,
                                                               bool followAlias);

    // Each name's first line in id order, by name CRC, and the name change count (LanguageResName)
    // it was built at: it answers while no line anywhere has been named, made or removed since. A
    // lookup that finds it out of date scans the lines as before; the index is built again by a
    // lookup that finds the count unchanged since the lookup before it, so that names changing
    // between every two lookups cost no more than the scan.
    std::unordered_map<uint64_t, LanguageRes*> mNameIndex;
    uint64_t mNameIndexChanges = ~uint64_t{0};
    size_t mNameIndexLines = 0;
    uint64_t mLastNameLookupChanges = ~uint64_t{0};

    // A counted reference to the record of the resource that holds the database.
    HandleBase mOwner;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ProjectDatabaseIDPair>)
{
    return "ProjectDatabaseIDPair";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageDB>)
{
    return "LanguageDB";
}
template <>
MetaClassDescription* GetMetaClassDescription<ProjectDatabaseIDPair>();
template <>
MetaClassDescription* GetMetaClassDescription<LanguageDB>();

// The current project id: the project field of new lines' ids (0 until a script sets it).
uint32_t GetCurrentProjectID();
void SetCurrentProjectID(uint32_t id);

// "<base without extension>_<suffix>.landb", lower case; empty when the base or suffix could name a
// path ('/', '\' or "..").
String MakeLanguageDBFileName(const String& base, const String& suffix);

// Whether the dialog manager asks lookups to follow alias chains (bit 0 of its lookup option word);
// the dialog run time sets it, false until then.
bool GetFollowAliasChains();
void SetFollowAliasChains(bool follow);

// Start-up: the descriptions of the newer database and its records.
void RegisterLanguageDBTypes();
