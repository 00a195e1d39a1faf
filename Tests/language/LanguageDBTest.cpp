// The newer language database: ids, the loaded list and its three lookup passes, aliases, the
// cached selector and the stored form.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LanguageDB.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// A loaded database with the given ids (each line's text is its id in decimal).
std::unique_ptr<LanguageDB> MakeLoadedDB(uint32_t project, int32_t database, std::initializer_list<uint32_t> ids)
{
    auto db = std::make_unique<LanguageDB>();
    db->mProjectID = project;
    db->miUniqueID = database;
    for (uint32_t id : ids)
    {
        LanguageRes& line = db->mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.mResName = Symbol(String::Format("line_%u", id));
    }
    db->AddToLoadedList();
    return db;
}

std::vector<const LanguageDB*> LoadedOrder()
{
    std::vector<const LanguageDB*> order;
    for (LanguageDB* db = LanguageDB::GetFirstLoaded(); db != nullptr; db = db->GetNextLoaded())
        order.push_back(db);
    return order;
}

TEST(LanguageResIDTest, PacksAndSplitsItsThreeFields)
{
    struct Case
    {
        uint32_t mProject, mDatabase, mLocal, mID;
    };
    for (const Case& c : {Case{1, 1, 1, 2101249}, Case{2047, 511, 4095, 0xFFFFFFFF}, Case{3, 7, 100, 0x00607064}})
    {
        SCOPED_TRACE(c.mID);
        EXPECT_EQ(MakeLanguageResID(c.mProject, c.mDatabase, c.mLocal), c.mID);
        uint32_t project = 0, database = 0, local = 0;
        SplitLanguageResID(c.mID, project, database, local);
        EXPECT_EQ(project, c.mProject);
        EXPECT_EQ(database, c.mDatabase);
        EXPECT_EQ(local, c.mLocal);
    }
    // A local id above 4095 never reaches the database field.
    EXPECT_EQ(MakeLanguageResID(1, 1, 4096 + 5), MakeLanguageResID(1, 1, 5));
}

TEST(LanguageDBTest, FileNamesAreLowerCaseAndNeverPaths)
{
    EXPECT_EQ(MakeLanguageDBFileName(String("Intro.dlog"), String("French")), String("intro_french.landb"));
    for (const char* bad : {"../french", "a/b", "a\\b"})
    {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(MakeLanguageDBFileName(String("Intro.dlog"), String(bad)).empty());
        EXPECT_TRUE(MakeLanguageDBFileName(String(bad), String("french")).empty());
    }
}

TEST(LanguageDBTest, ThreePassesFindALineAndOnlyAReportedDatabaseMovesToTheHead)
{
    const uint32_t id = MakeLanguageResID(1, 5, 9);
    // Matches the id's fields but lacks the line.
    auto matching = MakeLoadedDB(1, 5, {MakeLanguageResID(1, 5, 1)});
    // Its expanded range contains the id, but it lacks the line too.
    auto ranged = MakeLoadedDB(2, 6, {});
    ranged->mExpandedIDRanges.Push(ProjectDatabaseIDPair{1, 5});
    auto holder = MakeLoadedDB(3, 7, {id});
    ASSERT_EQ(LoadedOrder(), (std::vector<const LanguageDB*>{matching.get(), ranged.get(), holder.get()}));

    EXPECT_EQ(LanguageDB::FindLanguageRes(id, nullptr, false), holder->GetLanguageRes(id));
    EXPECT_EQ(LoadedOrder(), (std::vector<const LanguageDB*>{matching.get(), ranged.get(), holder.get()}));

    LanguageDB* found = nullptr;
    EXPECT_EQ(LanguageDB::FindLanguageRes(id, &found, false), holder->GetLanguageRes(id));
    EXPECT_EQ(found, holder.get());
    EXPECT_EQ(LoadedOrder(), (std::vector<const LanguageDB*>{holder.get(), matching.get(), ranged.get()}));

    // A disabled database is invisible but keeps its place.
    holder->mFlags.Set(LanguageDB::eFlag_Disabled);
    EXPECT_EQ(LanguageDB::FindLanguageRes(id, &found, false), nullptr);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(LanguageDB::GetLoadedCount(), 3);
    EXPECT_EQ(LanguageDB::FindLanguageRes(0, &found, false), nullptr);
}

TEST(LanguageDBTest, AnAliasIsFollowedOneHopByDefault)
{
    const uint32_t first = MakeLanguageResID(1, 1, 1);
    const uint32_t second = MakeLanguageResID(1, 1, 2);
    const uint32_t third = MakeLanguageResID(1, 1, 3);
    const uint32_t self = MakeLanguageResID(1, 1, 4);
    auto db = MakeLoadedDB(1, 1, {first, second, third, self});
    db->GetLanguageRes(first)->mIDAlias = second;
    db->GetLanguageRes(second)->mIDAlias = third;
    db->GetLanguageRes(self)->mIDAlias = self;
    EXPECT_EQ(LanguageDB::FindLanguageRes(first, nullptr, false), db->GetLanguageRes(first));
    EXPECT_EQ(LanguageDB::FindLanguageRes(first, nullptr, true), db->GetLanguageRes(second));
    EXPECT_EQ(LanguageDB::FindLanguageRes(self, nullptr, true), db->GetLanguageRes(self));
    SetFollowAliasChains(true);
    EXPECT_EQ(LanguageDB::FindLanguageRes(first, nullptr, true), db->GetLanguageRes(third));
    // A cycle ends within the hop budget.
    EXPECT_EQ(LanguageDB::FindLanguageRes(self, nullptr, true), db->GetLanguageRes(self));
    SetFollowAliasChains(false);
}

TEST(LanguageDBTest, LinesAreFoundByResourceNameAndByFileName)
{
    const uint32_t id = MakeLanguageResID(1, 2, 3);
    auto db = MakeLoadedDB(1, 2, {id, MakeLanguageResID(1, 2, 4)});
    db->GetLanguageRes(MakeLanguageResID(1, 2, 4))->mhVoiceData =
        Handle<SoundData>::HandleFromName(Symbol("narrator_04.wav"));
    LanguageDB* found = nullptr;
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(Symbol(String::Format("line_%u", id)), &found, false),
              db->GetLanguageRes(id));
    EXPECT_EQ(found, db.get());
    EXPECT_EQ(LanguageDB::FindLanguageResByName(String::Format("%u.anm", id), nullptr, false), db->GetLanguageRes(id));
    EXPECT_EQ(LanguageDB::FindLanguageResByName(String("NARRATOR_04.wav"), nullptr, false),
              db->GetLanguageRes(MakeLanguageResID(1, 2, 4)));
    EXPECT_EQ(LanguageDB::FindLanguageResByName(String(), nullptr, false), nullptr);
    EXPECT_EQ(LanguageDB::FindDatabase(2, true), db.get());
    EXPECT_EQ(LanguageDB::FindDatabase(3, true), nullptr);
    DCArray<LanguageDB*> holding;
    LanguageDB::CollectDatabasesHolding(id, holding, true);
    ASSERT_EQ(holding.GetSize(), 1);
    EXPECT_EQ(holding[0], db.get());
}

TEST(LanguageDBTest, ANameSharedByTwoLinesAnswersTheFirstInIdOrderAndFollowsRenames)
{
    const uint32_t early = MakeLanguageResID(1, 2, 3);
    const uint32_t late = MakeLanguageResID(1, 2, 9);
    auto db = MakeLoadedDB(1, 2, {early, late});
    const Symbol shared("shared.lang");
    LanguageRes* earlyLine = db->GetLanguageRes(early);
    LanguageRes* lateLine = db->GetLanguageRes(late);
    lateLine->mResName = shared;
    earlyLine->mResName = shared;
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(shared, nullptr, false), earlyLine);
    // Renamed with no word to the database, the earlier line gives the name up to the later one...
    earlyLine->mResName = Symbol("renamed.lang");
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(shared, nullptr, false), lateLine);
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(Symbol("renamed.lang"), nullptr, false), earlyLine);
    // ...takes it back when named so again, and a name nobody carries any more finds nothing.
    earlyLine->mResName = shared;
    lateLine->mResName = Symbol("other.lang");
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(shared, nullptr, false), earlyLine);
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(Symbol("renamed.lang"), nullptr, false), nullptr);
}

// The first line in id order carrying the name, read from the lines themselves: what the lookup by
// name answers however it finds it.
LanguageRes* FirstLineNamed(LanguageDB& db, Symbol name)
{
    for (auto& [id, line] : db.mLanguageResources)
    {
        if (line.mResName == name)
            return &line;
    }
    return nullptr;
}

// Each name asked three times, so that the answer from the lines, from a freshly built index and
// from the index kept since are each compared with the lines' own.
void ExpectLookupsAnswerAsTheLines(LanguageDB& db, const std::vector<Symbol>& names, const char* when)
{
    SCOPED_TRACE(when);
    for (int round = 0; round < 3; ++round)
        for (const Symbol& name : names)
        {
            EXPECT_EQ(db.FindLineByResName(name), FirstLineNamed(db, name)) << round;
            EXPECT_EQ(LanguageDB::FindLanguageResByResName(name, nullptr, false), FirstLineNamed(db, name)) << round;
        }
}

TEST(LanguageDBTest, LookupsByNameAnswerAsTheLinesThroughNamesAddsAndRemovals)
{
    // Ids made in an order unlike id order, names shared by up to three lines.
    std::vector<uint32_t> ids;
    for (uint32_t local : {9u, 3u, 14u, 1u, 7u, 12u, 5u, 2u, 11u, 6u})
        ids.push_back(MakeLanguageResID(1, 5, local));
    auto db = MakeLoadedDB(1, 5, {});
    const std::vector<Symbol> names = {Symbol("a.lang"), Symbol("b.lang"),       Symbol("c.lang"),
                                       Symbol("d.lang"), Symbol("missing.lang"), Symbol()};
    for (size_t i = 0; i < ids.size(); ++i)
    {
        LanguageRes& line = db->mLanguageResources[static_cast<ulong32>(ids[i])];
        line.mID = ids[i];
        line.mResName = names[i % 4];
    }
    ExpectLookupsAnswerAsTheLines(*db, names, "as made");

    // A later line renamed to a name an earlier one carries, and the earliest one renamed away.
    db->GetLanguageRes(MakeLanguageResID(1, 5, 14))->mResName = Symbol("a.lang");
    db->GetLanguageRes(MakeLanguageResID(1, 5, 1))->mResName = Symbol("missing.lang");
    ExpectLookupsAnswerAsTheLines(*db, names, "renamed");

    // Lines added after and before every other, carrying shared names, then the first removed.
    LanguageRes& added = db->mLanguageResources[static_cast<ulong32>(MakeLanguageResID(1, 5, 0xFFF))];
    added.mResName = Symbol("c.lang");
    LanguageRes& first = db->mLanguageResources[static_cast<ulong32>(MakeLanguageResID(1, 4, 1))];
    first.mResName = Symbol("b.lang");
    ExpectLookupsAnswerAsTheLines(*db, names, "added");
    db->mLanguageResources.erase(static_cast<ulong32>(MakeLanguageResID(1, 4, 1)));
    ExpectLookupsAnswerAsTheLines(*db, names, "removed");

    // A copy of the database answers from its own lines.
    LanguageDB copy(*db);
    copy.GetLanguageRes(MakeLanguageResID(1, 5, 9))->mResName = Symbol("d.lang");
    for (const Symbol& name : names)
        EXPECT_EQ(copy.FindLineByResName(name), FirstLineNamed(copy, name));
    ExpectLookupsAnswerAsTheLines(*db, names, "after the copy");

    db->ClearResources();
    ExpectLookupsAnswerAsTheLines(*db, names, "cleared");
}

TEST(LanguageDBTest, ByNameLoadedDatabasesAnswerInListOrderThroughChanges)
{
    // Two loaded databases that both carry "shared.lang"; the second also has a line aliasing it.
    auto front = MakeLoadedDB(1, 1, {MakeLanguageResID(1, 1, 1), MakeLanguageResID(1, 1, 2)});
    auto back = MakeLoadedDB(1, 2, {MakeLanguageResID(1, 2, 1), MakeLanguageResID(1, 2, 2)});
    const Symbol shared("shared.lang");
    const Symbol aliased("aliased.lang");
    LanguageRes* frontLine = front->GetLanguageRes(MakeLanguageResID(1, 1, 2));
    LanguageRes* backLine = back->GetLanguageRes(MakeLanguageResID(1, 2, 2));
    LanguageRes* aliasLine = back->GetLanguageRes(MakeLanguageResID(1, 2, 1));
    frontLine->mResName = shared;
    backLine->mResName = shared;
    aliasLine->mResName = aliased;
    aliasLine->mIDAlias = MakeLanguageResID(1, 1, 1);

    struct Step
    {
        const char* mWhat;
        void (*mChange)(LanguageDB& front, LanguageDB& back);
        bool mFromFront; // whether "shared.lang" answers from the front database's line
    };
    const Step steps[] = {
        {"as made", [](LanguageDB&, LanguageDB&) {}, true},
        {"the front line renamed away",
         [](LanguageDB& f, LanguageDB&) { f.GetLanguageRes(MakeLanguageResID(1, 1, 2))->mResName = Symbol("gone"); },
         false},
        {"named so again",
         [](LanguageDB& f, LanguageDB&) {
             f.GetLanguageRes(MakeLanguageResID(1, 1, 2))->mResName = Symbol("shared.lang");
         },
         true},
        {"the front database disabled", [](LanguageDB& f, LanguageDB&) { f.mFlags.Set(LanguageDB::eFlag_Disabled); },
         false},
        {"enabled again", [](LanguageDB& f, LanguageDB&) { f.mFlags.Clear(LanguageDB::eFlag_Disabled); }, true},
        {"the front line removed",
         [](LanguageDB& f, LanguageDB&) {
             f.mLanguageResources.erase(static_cast<ulong32>(MakeLanguageResID(1, 1, 2)));
         },
         false},
        {"a front line added before the others",
         [](LanguageDB& f, LanguageDB&) {
             LanguageRes& line = f.mLanguageResources[static_cast<ulong32>(MakeLanguageResID(1, 0, 5))];
             line.mResName = Symbol("shared.lang");
         },
         true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mWhat);
        step.mChange(*front, *back);
        LanguageRes* expected = step.mFromFront ? FirstLineNamed(*front, shared) : backLine;
        ASSERT_NE(expected, nullptr);
        // Asked three times: from the lines, from a fresh index, from the index kept since.
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ(LanguageDB::FindLanguageResByResName(shared, nullptr, false), expected) << round;
            EXPECT_EQ(LanguageDB::FindLanguageResByResName(aliased, nullptr, false), aliasLine) << round;
            EXPECT_EQ(LanguageDB::FindLanguageResByResName(Symbol("missing.lang"), nullptr, false), nullptr) << round;
        }
    }

    // The alias is followed to its own database's line, which is the database reported.
    LanguageDB* found = nullptr;
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(aliased, &found, true),
              front->GetLanguageRes(MakeLanguageResID(1, 1, 1)));
    EXPECT_EQ(found, front.get());
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(aliased, nullptr, true),
              front->GetLanguageRes(MakeLanguageResID(1, 1, 1)));
    // A reported lookup moves its database to the head, which then answers a name both carry.
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(aliased, &found, false), aliasLine);
    EXPECT_EQ(found, back.get());
    EXPECT_EQ(LoadedOrder(), (std::vector<const LanguageDB*>{back.get(), front.get()}));
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(shared, nullptr, false), backLine);
    EXPECT_EQ(LanguageDB::FindLanguageResByResName(Symbol("missing.lang"), &found, false), nullptr);
    EXPECT_EQ(found, nullptr);
}

TEST(LanguageDBTest, IdRangesIdsAndClearing)
{
    LanguageDB db;
    db.mExpandedIDRanges.Push(ProjectDatabaseIDPair{4, 9});
    EXPECT_TRUE(db.ContainsID(0));
    EXPECT_TRUE(db.ContainsID(MakeLanguageResID(4, 9, 1)));
    EXPECT_TRUE(db.ContainsID(MakeLanguageResID(4, 9, 4095)));
    EXPECT_FALSE(db.ContainsID(MakeLanguageResID(4, 9, 0)));
    EXPECT_FALSE(db.ContainsID(MakeLanguageResID(4, 10, 1)));
    db.mLanguageResources[static_cast<ulong32>(MakeLanguageResID(4, 9, 3))].mID = MakeLanguageResID(4, 9, 3);
    db.mLanguageResources[static_cast<ulong32>(77)].mID = 77;
    Set<int> ids;
    db.CollectResourceIDs(ids, false);
    EXPECT_EQ(ids, (Set<int>{77}));
    db.CollectResourceIDs(ids, true);
    EXPECT_EQ(ids.size(), 2u);
    db.GetNextUniqueID(true);
    db.GetNextUniqueID(true);
    db.mRegistry.mFlagIndexMap[Symbol("x")] = 1;
    db.ClearResources();
    EXPECT_TRUE(db.mLanguageResources.empty());
    EXPECT_TRUE(db.mRegistry.mFlagIndexMap.empty());
    EXPECT_EQ(db.GetNextUniqueID(false), 1);
    EXPECT_FALSE(db.IsInLoadedList());
}

TEST_F(LocalizationFixture, ADatabaseKeepsItsSelectorForLife)
{
    Localization::RegisterLanguage(MakeLanguage("english.langdb", 5));
    Localization::RegisterLanguage(MakeLanguage("french.langdb", 6));
    Prefs().SetKeyValue(Symbol("Game Language Database"), String("english.langdb"));
    LanguageDB db;
    EXPECT_EQ(db.GetLanguageSelector().mFlags.mFlags, 5u);
    Prefs().SetKeyValue(Symbol("Game Language Database"), String("french.langdb"));
    EXPECT_EQ(db.GetLanguageSelector().mFlags.mFlags, 5u);
    LanguageDB other;
    EXPECT_EQ(other.GetLanguageSelector().mFlags.mFlags, 6u);
}

TEST(LanguageDBTest, NewDatabasesTakeTheCurrentProjectAndCopiesStartUnlisted)
{
    SetCurrentProjectID(12);
    auto db = MakeLoadedDB(12, 3, {MakeLanguageResID(12, 3, 1)});
    LanguageDB fresh;
    EXPECT_EQ(fresh.mProjectID, 12u);
    EXPECT_EQ(db->MakeResID(7), MakeLanguageResID(12, 3, 7));
    SetCurrentProjectID(0);
    {
        LanguageDB copy(*db);
        EXPECT_FALSE(copy.IsInLoadedList());
        EXPECT_EQ(copy.mLanguageResources.size(), 1u);
    }
    EXPECT_EQ(LanguageDB::GetLoadedCount(), 1);
}

TEST(LanguageDBTest, AReadDatabaseIsListedOnceAndWritesBackTheSameBytes)
{
    LanguageDB db;
    db.miUniqueID = 4;
    db.GetNextUniqueID(true);
    db.mProjectID = 2;
    db.mFlags = Flags(0);
    db.mRegistry.mFlagIndexMap[Symbol("censored")] = 1;
    db.mRegistry.mFlagIndexMapReverse[1] = Symbol("censored");
    db.mExpandedIDRanges.Push(ProjectDatabaseIDPair{2, 5});
    LanguageRes& line = db.mLanguageResources[static_cast<ulong32>(MakeLanguageResID(2, 4, 1))];
    line.mID = MakeLanguageResID(2, 4, 1);
    line.mResName = Symbol("hello");
    LanguageResLocal* local = line.mLocalData.AddDefault();
    local->mText = "Hello.";
    local->mLocalInfo.mFlags = Flags(1);

    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(db, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_FALSE(db.IsInLoadedList());
    LanguageDB back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_TRUE(back.IsInLoadedList());
    EXPECT_TRUE(back.mbLocalizeInfoCached);
    {
        LanguageDB twice;
        ASSERT_EQ(ReadObject(written, twice), eMetaOp_Succeed);
        ASSERT_EQ(ReadObject(written, twice), eMetaOp_Succeed);
        EXPECT_EQ(LanguageDB::GetLoadedCount(), 2);
    }
    EXPECT_EQ(LanguageDB::GetLoadedCount(), 1);
    EXPECT_EQ(back.miUniqueID, 4);
    EXPECT_EQ(back.GetNextUniqueID(false), 2);
    EXPECT_EQ(back.mExpandedIDRanges[0].mDBID, 5);
    ASSERT_NE(back.GetLanguageRes(MakeLanguageResID(2, 4, 1)), nullptr);
    EXPECT_EQ(WriteObject(back), written);
}
} // namespace
