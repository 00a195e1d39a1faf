// Folders on disk: path normalisation and limits, the registry, the name index (case, hidden
// files, links), per-name operations, names that must not leave the folder, and the directory
// location over a folder.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "LocationTestSupport.h"
#include "address/ResourceLocationInfo.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"

namespace fs = std::filesystem;

namespace
{
class ResourceDirectoryTest : public ::testing::Test
{
protected:
    Ptr<ResourceDirectory> Directory() { return ResourceDirectory::Create(String(FolderText().c_str()), false); }
    std::string FolderText() const { return mFolder.mPath.string() + "/"; }
    String Names(ResourceDirectory& directory)
    {
        ResourceFileNameSet names;
        directory.GetResourceNames(names, nullptr);
        String all;
        for (const String& name : names)
        {
            all += name;
            all += ";";
        }
        return all;
    }

    TempFolder mFolder{"directory"};
};

TEST_F(ResourceDirectoryTest, PathIsNormalisedAndLongPathsAreRefused)
{
    const std::string base = mFolder.mPath.string();
    Ptr<ResourceDirectory> plain = ResourceDirectory::CreatePlatformDirectory(String(base.c_str()), false);
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->mPath.c_str(), (base + "/").c_str());

    std::string backslashed = base + "\\sub\\";
    fs::create_directory(mFolder.mPath / "sub");
    Ptr<ResourceDirectory> windows = ResourceDirectory::CreatePlatformDirectory(String(backslashed.c_str()), false);
    ASSERT_TRUE(windows);
    EXPECT_STREQ(windows->mPath.c_str(), (base + "/sub/").c_str());

    // 257 bytes with the trailing separator are accepted, 258 refused (not cut).
    const std::string prefix = base + "/";
    const std::string fits = prefix + std::string(257 - prefix.size() - 1, 'x');
    const std::string tooLong = prefix + std::string(258 - prefix.size() - 1, 'x');
    EXPECT_TRUE(ResourceDirectory::CreatePlatformDirectory(String(fits.c_str()), false));
    EXPECT_FALSE(ResourceDirectory::CreatePlatformDirectory(String(tooLong.c_str()), false));
    EXPECT_FALSE(ResourceConcreteLocation_Directory::Create(Symbol("<too long>"), String(tooLong.c_str()), false));
}

TEST_F(ResourceDirectoryTest, FolderCreationMakesEveryMissingFolder)
{
    const std::string nested = mFolder.mPath.string() + "/one//two/three";
    ASSERT_TRUE(ResourceDirectory::CreatePlatformDirectory(String(nested.c_str()), true));
    EXPECT_TRUE(fs::is_directory(mFolder.mPath / "one" / "two" / "three"));
    // A folder that is there already is taken as it is, with what it holds.
    WriteTextFile(mFolder.mPath / "one" / "two" / "three" / "kept.txt", "k");
    ASSERT_TRUE(ResourceDirectory::CreatePlatformDirectory(String(nested.c_str()), true));
    EXPECT_TRUE(fs::is_regular_file(mFolder.mPath / "one" / "two" / "three" / "kept.txt"));
    // Degenerate paths still give a directory: the walk ends at the end of the text.
    for (const char* path : {"", "/", "//"})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(ResourceDirectory::CreatePlatformDirectory(String(path), true));
    }
}

TEST_F(ResourceDirectoryTest, MixedCaseFolderPathsResolveToTheFolderOnDisk)
{
    fs::create_directories(mFolder.mPath / "Data" / "Textures");
    WriteTextFile(mFolder.mPath / "Data" / "Textures" / "Wall.d3dtx", "w");
    const std::string asked = mFolder.mPath.string() + "/DATA/textures";
    Ptr<ResourceDirectory> directory = ResourceDirectory::Create(String(asked.c_str()), false);
    ASSERT_TRUE(directory);
    EXPECT_STREQ(directory->mPath.c_str(), (mFolder.mPath.string() + "/Data/Textures/").c_str());
    EXPECT_TRUE(directory->Exists(Symbol("wall.D3DTX")));
}

TEST_F(ResourceDirectoryTest, OneFolderIsOneRegisteredObject)
{
    Ptr<ResourceDirectory> first = Directory();
    Ptr<ResourceDirectory> second = ResourceDirectory::Create(String(mFolder.mPath.string().c_str()), false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(ResourceDirectory::FindByAddress(first->mAddress).Get(), first.Get());
}

TEST_F(ResourceDirectoryTest, IndexKeepsCaseIncludesHiddenFilesAndSkipsFolders)
{
    WriteTextFile(mFolder.mPath / "lower.scene", "l");
    WriteTextFile(mFolder.mPath / ".hidden", "h");
    WriteTextFile(mFolder.mPath / "Twice.SCENE", "1");
    WriteTextFile(mFolder.mPath / "twice.scene", "2");
    fs::create_directory(mFolder.mPath / "folder.scene");
    fs::create_symlink(mFolder.mPath / "lower.scene", mFolder.mPath / "Linked.scene");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);

    EXPECT_TRUE(directory->Exists(Symbol("LOWER.SCENE")));
    EXPECT_STREQ(directory->GetPath(Symbol("LOWER.SCENE")).c_str(), "lower.scene");
    EXPECT_TRUE(directory->Exists(Symbol(".HIDDEN")));
    EXPECT_TRUE(directory->Exists(Symbol("linked.scene")));
    EXPECT_FALSE(directory->Exists(Symbol("folder.scene")));
    // Names differing only in case share one entry: the last in byte order of the listing.
    EXPECT_STREQ(directory->GetPath(Symbol("TWICE.scene")).c_str(), "twice.scene");
    EXPECT_STREQ(Names(*directory).c_str(), ".hidden;Linked.scene;lower.scene;twice.scene;");

    const String pattern("*.SCENE");
    ResourceFileNameSet matching;
    EXPECT_TRUE(directory->GetResourceNames(matching, &pattern));
    EXPECT_EQ(matching.size(), 3u);
}

TEST_F(ResourceDirectoryTest, SubfoldersKeepCaseSkipHiddenAndNeverFollowLinks)
{
    fs::create_directories(mFolder.mPath / "Maps" / "Inner");
    fs::create_directories(mFolder.mPath / ".git");
    fs::create_directory_symlink(mFolder.mPath / "Maps", mFolder.mPath / "LinkToMaps");
    fs::create_directory_symlink(mFolder.mPath, mFolder.mPath / "Maps" / "Loop");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);

    ResourceFileNameSet listed;
    EXPECT_TRUE(directory->ListSubdirectories(listed, nullptr));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed.begin()->c_str(), (FolderText() + "Maps/").c_str());

    ResourceFileNameSet all;
    EXPECT_TRUE(directory->GetSubdirectories(all, nullptr));
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.count(String((FolderText() + "Maps/Inner/").c_str())), 1u);
}

TEST_F(ResourceDirectoryTest, PerNameOperationsUseTheIndexAndTheDisk)
{
    WriteTextFile(mFolder.mPath / "Data.txt", "12345");
    WriteTextFile(mFolder.mPath / "other.txt", "other");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);

    ResourceLocationInfo info;
    info.mOffset = 7;
    ASSERT_TRUE(directory->GetInfo(Symbol("data.TXT"), info));
    EXPECT_EQ(info.mSize, 5u);
    EXPECT_EQ(info.mOffset, 7u);
    EXPECT_EQ(info.mInfoValue, -1);
    EXPECT_NE(info.mModificationTime.mYear, 0);
    EXPECT_FALSE(directory->GetInfo(Symbol("missing.txt"), info));

    EXPECT_FALSE(directory->Open(Symbol("data.txt"), ResourceOpenMode::None, ResourceDisposition::OpenExisting));
    Ptr<DataStream> stream =
        directory->Open(Symbol("data.txt"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 5u);
    EXPECT_FALSE(directory->Open(Symbol("missing.txt"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));

    // Rename onto an existing file replaces it: one entry, with the new text.
    ASSERT_TRUE(directory->Rename(Symbol("data.txt"), String("OTHER.txt")));
    EXPECT_STREQ(Names(*directory).c_str(), "OTHER.txt;");
    EXPECT_EQ(ReadTextFile(mFolder.mPath / "OTHER.txt"), "12345");
    EXPECT_FALSE(directory->Exists(Symbol("data.txt")));

    // Creating needs the write bit; with it an existing file is truncated.
    EXPECT_FALSE(directory->CreateResource(String("new.txt"), ResourceOpenMode::Read));
    EXPECT_FALSE(directory->Exists(Symbol("new.txt")));
    Ptr<DataStream> created = directory->CreateResource(String("other.TXT"), ResourceOpenMode::Write);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetSize(), 0u);
    EXPECT_TRUE(directory->Delete(Symbol("other.txt")));
    EXPECT_FALSE(directory->Exists(Symbol("other.txt")));
    EXPECT_FALSE(directory->Delete(Symbol("other.txt")));

    // A new name is created under exactly its own case, once, whatever case the next create uses.
    ASSERT_TRUE(directory->CreateResource(String("Fresh.Txt"), ResourceOpenMode::Write));
    ASSERT_TRUE(directory->CreateResource(String("FRESH.txt"), ResourceOpenMode::Write));
    EXPECT_STREQ(Names(*directory).c_str(), "Fresh.Txt;");
    std::vector<std::string> fresh;
    for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.mPath))
        if (strcasecmp(entry.path().filename().c_str(), "fresh.txt") == 0)
            fresh.push_back(entry.path().filename().string());
    EXPECT_EQ(fresh, std::vector<std::string>{"Fresh.Txt"});
}

TEST_F(ResourceDirectoryTest, AnOpenedStreamCarriesTheAddressItsPathParsesTo)
{
    // Folders and names with and without address syntax: the stream's address is what the full
    // path parses to as a file address, however the folder arrives at it.
    fs::create_directory(mFolder.mPath / "drive:like");
    fs::create_directory(mFolder.mPath / "member!like");
    const struct
    {
        const char* folder;
        const char* name;
    } cases[] = {
        {"", "plain.bin"}, {"", "With Space.TXT"},  {"", "colon:name.bin"},   {"", "bang!name.bin"},
        {"", ".hidden"},   {"drive:like", "a.bin"}, {"member!like", "a.bin"},
    };
    for (const auto& c : cases)
    {
        const fs::path folder = c.folder[0] == '\0' ? mFolder.mPath : mFolder.mPath / c.folder;
        WriteTextFile(folder / c.name, "12345");
        Ptr<ResourceDirectory> directory =
            ResourceDirectory::CreatePlatformDirectory(String((folder.string() + "/").c_str()), false);
        ASSERT_TRUE(directory) << c.folder << c.name;
        Ptr<DataStream> stream =
            directory->Open(Symbol(c.name), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        ASSERT_TRUE(stream) << c.folder << c.name;
        const String path = directory->mPath + c.name;
        EXPECT_EQ(stream->GetAddress(), ResourceAddress(path, ResourceAddress::eScheme_File)) << c.folder << c.name;
        EXPECT_EQ(stream->GetSize(), 5u) << c.folder << c.name;
    }
    // A plain name keeps its own text as the address's name, inside the folder's file address; a
    // look-up in another case opens the stored file under the same address.
    Ptr<DataStream> plain =
        Directory()->Open(Symbol("PLAIN.Bin"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetAddress(), ResourceAddress(Directory()->mPath + "plain.bin", ResourceAddress::eScheme_File));
    EXPECT_EQ(plain->GetAddress().mScheme, ResourceAddress::eScheme_File);
    EXPECT_EQ(plain->GetAddress().mName, Symbol("plain.bin"));
    ASSERT_NE(plain->GetAddress().mpParent, nullptr);
    EXPECT_EQ(plain->GetAddress().mpParent->mScheme, ResourceAddress::eScheme_File);
}

TEST_F(ResourceDirectoryTest, AFileWrittenAnewKeepsItsOldBytesUntilTheWriteEnds)
{
    // A save (a resource opened anew for writing): a kill before its last stream goes leaves the
    // previous file whole, and so does a write that failed.
    WriteTextFile(mFolder.mPath / "prefs.prop", "old prefs");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    struct Case
    {
        const char* bytes;
        bool failing;
        const char* after;
    };
    for (const Case& c : {Case{"new prefs", false, "new prefs"}, Case{"bad prefs", true, "new prefs"}})
    {
        const std::string before = ReadTextFile(mFolder.mPath / "prefs.prop");
        Ptr<DataStream> stream =
            directory->Open(Symbol("prefs.prop"), ResourceOpenMode::Write, ResourceDisposition::CreateAlways);
        ASSERT_TRUE(stream);
        DataStreamOp op;
        op.mpBuffer = const_cast<char*>(c.bytes);
        op.mSize = 9;
        ASSERT_TRUE(stream->Write(op));
        if (c.failing)
        {
            op.mOffset = uint64_t(1) << 63; // no file position reaches it
            EXPECT_FALSE(stream->Write(op));
        }
        EXPECT_EQ(ReadTextFile(mFolder.mPath / "prefs.prop"), before);
        stream = nullptr;
        EXPECT_EQ(ReadTextFile(mFolder.mPath / "prefs.prop"), c.after) << c.bytes;
        EXPECT_STREQ(Names(*directory).c_str(), "prefs.prop;") << "no temporary file is left";
    }
}

TEST_F(ResourceDirectoryTest, ReadOnlyIsTheAbsenceOfWriteBits)
{
    WriteTextFile(mFolder.mPath / "locked.txt", "x");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    const Symbol name("locked.txt");
    EXPECT_EQ(directory->GetAccess(name), 3);
    EXPECT_EQ(directory->GetAccess(Symbol("missing.txt")), 0);
    ASSERT_TRUE(directory->SetAccess(name, 1));
    EXPECT_EQ(fs::status(mFolder.mPath / "locked.txt").permissions() &
                  (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
    EXPECT_EQ(directory->GetAccess(name), 1);
    EXPECT_TRUE(directory->SetAccess(name, 1)); // nothing to change
    ASSERT_TRUE(directory->SetAccess(name, 3));
    EXPECT_EQ(directory->GetAccess(name), 3);
    EXPECT_FALSE(directory->SetAccess(Symbol("missing.txt"), 3));

    // A read-only file is deleted all the same.
    ASSERT_TRUE(directory->SetAccess(name, 1));
    EXPECT_TRUE(directory->Delete(name));
    EXPECT_FALSE(fs::exists(mFolder.mPath / "locked.txt"));
}

TEST_F(ResourceDirectoryTest, NamesThatLeaveTheFolderAreRefused)
{
    WriteTextFile(mFolder.mPath / "source.txt", "s");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    const std::string longName(260 - FolderText().size(), 'n');
    const String refused[] = {String("a/b.txt"),
                              String("a\\b.txt"),
                              String(".."),
                              String("."),
                              String(""),
                              String("/etc/passwd"),
                              String("C:evil.txt"),
                              String("nul\0byte.txt", 12),
                              String(longName.c_str())};
    for (const String& name : refused)
    {
        SCOPED_TRACE(name.c_str());
        EXPECT_FALSE(directory->CreateResource(name, ResourceOpenMode::Write));
        EXPECT_FALSE(directory->Copy(Symbol("source.txt"), name, true));
        EXPECT_FALSE(directory->Rename(Symbol("source.txt"), name));
        EXPECT_FALSE(directory->CreateDeferred(true, name, ResourceOpenMode::Write));
    }
    EXPECT_STREQ(Names(*directory).c_str(), "source.txt;");
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder.mPath), fs::directory_iterator()), 1);
    // One byte shorter fits the full path with its zero byte.
    const std::string fitting(259 - FolderText().size(), 'n');
    EXPECT_TRUE(directory->CreateResource(String(fitting.c_str()), ResourceOpenMode::Write));
}

TEST_F(ResourceDirectoryTest, FailedCreateLeavesNoIndexEntry)
{
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    fs::remove_all(mFolder.mPath); // the folder is gone: nothing can be created in it
    EXPECT_FALSE(directory->CreateResource(String("ghost.txt"), ResourceOpenMode::Write));
    EXPECT_FALSE(directory->Exists(Symbol("ghost.txt")));
    EXPECT_STREQ(Names(*directory).c_str(), "");
}

TEST_F(ResourceDirectoryTest, CopyWithinTheFolder)
{
    WriteTextFile(mFolder.mPath / "from.txt", "payload");
    WriteTextFile(mFolder.mPath / "taken.txt", "taken");
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    EXPECT_TRUE(directory->Copy(Symbol("from.txt"), String("FROM.txt"), false)); // its own name
    EXPECT_FALSE(directory->Copy(Symbol("from.txt"), String("taken.txt"), false));
    EXPECT_EQ(ReadTextFile(mFolder.mPath / "taken.txt"), "taken");
    EXPECT_TRUE(directory->Copy(Symbol("from.txt"), String("taken.txt"), true));
    EXPECT_EQ(ReadTextFile(mFolder.mPath / "taken.txt"), "payload");
    EXPECT_TRUE(directory->Copy(Symbol("from.txt"), String("Fresh.txt"), false));
    EXPECT_EQ(ReadTextFile(mFolder.mPath / "Fresh.txt"), "payload");
    EXPECT_FALSE(directory->Copy(Symbol("missing.txt"), String("x.txt"), true));
}

TEST_F(ResourceDirectoryTest, RefreshSeesFilesAddedBehindTheIndex)
{
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    WriteTextFile(mFolder.mPath / "late.txt", "l");
    EXPECT_FALSE(directory->Exists(Symbol("late.txt")));
    ResourceDirectory::RefreshAll();
    EXPECT_TRUE(directory->Exists(Symbol("late.txt")));
    EXPECT_TRUE(directory->DeleteAll());
    EXPECT_TRUE(fs::is_empty(mFolder.mPath));
}

TEST_F(ResourceDirectoryTest, DirectoryLocationForwardsToItsFolder)
{
    WriteTextFile(mFolder.mPath / "Hero.scene", "hero");
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<folder test>"), String(FolderText().c_str()), false);
    ASSERT_TRUE(location);
    // A second request by that name answers the same location, whatever the path.
    EXPECT_EQ(ResourceConcreteLocation_Directory::Create(Symbol("<folder test>"), String("/nowhere"), true).Get(),
              location.Get());
    EXPECT_FALSE(fs::exists("/nowhere"));

    EXPECT_TRUE(location->HasResource(Symbol("hero.SCENE")));
    EXPECT_STREQ(location->GetFileName(Symbol("hero.scene")).c_str(), "Hero.scene");
    EXPECT_EQ(location->GetAddress(), ResourceDirectory::Create(String(FolderText().c_str()), false)->mAddress);
    ResourceNameSet names;
    EXPECT_TRUE(location->GetResourceNames(names, nullptr));
    EXPECT_EQ(names.count(Symbol("hero.scene")), 1u);
    ResourceFileNameSet files;
    EXPECT_TRUE(location->GetResourceFileNames(files, nullptr));
    EXPECT_EQ(files.count(String("Hero.scene")), 1u);

    ASSERT_TRUE(location->SetAccess(Symbol("hero.scene"), 1));
    EXPECT_EQ(location->GetAccess(Symbol("hero.scene")), 1);
    EXPECT_TRUE(location->PrepareWrite(Symbol("hero.scene")));
    EXPECT_EQ(location->GetAccess(Symbol("hero.scene")), 3);
    EXPECT_FALSE(location->PrepareWrite(Symbol("missing.scene")));
    EXPECT_FALSE(location->IsReservedQuery());

    EXPECT_TRUE(location->CreateResource(String("New.scene"), ResourceOpenMode::Write));
    EXPECT_EQ(location->LocateResource(Symbol("new.scene")).Get(), location.Get());
    EXPECT_TRUE(location->Rename(Symbol("new.scene"), String("Renamed.scene")));
    EXPECT_TRUE(location->Delete(Symbol("renamed.scene")));
    EXPECT_FALSE(location->HasResource(Symbol("renamed.scene")));
    delete location.Detach();
}

// The location's names come from the folder's index by Symbol: the same set as the Symbols of its
// file names, whatever the case of the stored names, after creating, renaming and deleting, with a
// pattern and into a set that already holds names.
TEST_F(ResourceDirectoryTest, DirectoryLocationNamesAreTheSymbolsOfItsFileNames)
{
    for (const char* name : {"Hero.scene", "lower.scene", "Twice.SCENE", ".hidden", "b.lua", "a.lua"})
        WriteTextFile(mFolder.mPath / name, name);
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<folder names>"), String(FolderText().c_str()), false);
    ASSERT_TRUE(location);
    ASSERT_TRUE(location->CreateResource(String("New.SCENE"), ResourceOpenMode::Write));
    ASSERT_TRUE(location->Rename(Symbol("b.lua"), String("C.lua")));
    ASSERT_TRUE(location->Delete(Symbol("a.lua")));

    const String scenes("*.scene");
    for (const String* pattern : {static_cast<const String*>(nullptr), &scenes})
    {
        SCOPED_TRACE(pattern != nullptr ? "with a pattern" : "without a pattern");
        ResourceFileNameSet files;
        ASSERT_TRUE(location->GetResourceFileNames(files, pattern));
        ResourceNameSet expected{Symbol("kept")};
        for (const String& file : files)
            expected.insert(Symbol(file));
        ResourceNameSet names{Symbol("kept")};
        ASSERT_TRUE(location->GetResourceNames(names, pattern));
        EXPECT_EQ(names.size(), expected.size());
        EXPECT_TRUE(std::equal(names.begin(), names.end(), expected.begin(), expected.end()));
        EXPECT_EQ(names.size(), pattern != nullptr ? 5u : 7u);
    }
    delete location.Detach();
}

// Sizing many names at once answers, name by name, what GetInfo answers: the stored file of any
// case, links followed, nothing for a name the index lacks (a folder, a file written behind it).
TEST_F(ResourceDirectoryTest, FileSizesAreWhatGetInfoReportsForEachName)
{
    WriteTextFile(mFolder.mPath / "Store.estore", "12345");
    WriteTextFile(mFolder.mPath / "empty.estore", "");
    WriteTextFile(mFolder.mPath / "page.epage", "123");
    fs::create_symlink(mFolder.mPath / "Store.estore", mFolder.mPath / "linked.estore");
    fs::create_directory(mFolder.mPath / "folder.estore");
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<sizes test>"), String(FolderText().c_str()), false);
    ASSERT_TRUE(location);
    WriteTextFile(mFolder.mPath / "behind.estore", "1234567");

    // Each name with the size its file holds; 0 where GetInfo has nothing to report.
    const std::map<std::string, uint64_t> cases = {
        {"STORE.estore", 5},  {"empty.estore", 0},  {"Page.EPAGE", 3},     {"linked.estore", 5},
        {"folder.estore", 0}, {"behind.estore", 0}, {"missing.estore", 0},
    };
    ResourceFileNameSet names;
    for (const auto& entry : cases)
        names.insert(String(entry.first.c_str()));
    std::vector<uint64_t> sizes(names.size(), 99);
    location->GetFileSizes(names, sizes.data());
    // The base answer, for kinds that size a name at a time, goes through GetInfo the same way.
    std::vector<uint64_t> byName(names.size(), 99);
    location->ResourceConcreteLocation::GetFileSizes(names, byName.data());
    size_t index = 0;
    for (const String& name : names)
    {
        ResourceLocationInfo info;
        const uint64_t reported = location->GetInfo(Symbol(name), info) ? info.mSize : 0;
        EXPECT_EQ(sizes[index], reported) << name.c_str();
        EXPECT_EQ(sizes[index], cases.at(name.c_str())) << name.c_str();
        EXPECT_EQ(byName[index], sizes[index]) << name.c_str();
        ++index;
    }
    location->GetFileSizes(ResourceFileNameSet(), nullptr);
    delete location.Detach();
}

// Sizing files for reading answers what opening each file for reading answers (the base): the
// same sizes and the same refusal, whatever changed behind the index since it was read, so that a
// folder that looks at a file instead of opening it never sees a file the open would not.
TEST_F(ResourceDirectoryTest, ReadableSizesAreWhatOpeningEachFileReports)
{
    for (const char* name : {"grown.bin", "same.bin", "locked.bin", "folder.bin", "Cased.bin", "gone.bin"})
        WriteTextFile(mFolder.mPath / name, "abc");
    WriteTextFile(mFolder.mPath / "same.bin", "12345");
    fs::create_symlink(mFolder.mPath / "same.bin", mFolder.mPath / "link.bin");
    fs::create_symlink(mFolder.mPath / "gone.bin", mFolder.mPath / "dangling.bin");
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<readable sizes>"), String(FolderText().c_str()), false);
    ASSERT_TRUE(location);
    // Behind the index: a file grows, loses its permissions, becomes a folder, changes case, goes
    // (and a link to it dangles).
    WriteTextFile(mFolder.mPath / "grown.bin", "abcdefghij");
    fs::permissions(mFolder.mPath / "locked.bin", fs::perms::none);
    fs::remove(mFolder.mPath / "folder.bin");
    fs::create_directory(mFolder.mPath / "folder.bin");
    fs::remove(mFolder.mPath / "Cased.bin");
    WriteTextFile(mFolder.mPath / "CASED.BIN", "abcdefg");
    fs::remove(mFolder.mPath / "gone.bin");

    ResourceNameSet all;
    location->GetResourceNames(all, nullptr);
    ASSERT_EQ(all.size(), 8u);
    // Each file alone, then every file at once (a refusal ends the answer where the open would).
    std::vector<ResourceNameSet> sets;
    for (const Symbol& name : all)
        sets.push_back(ResourceNameSet{name});
    sets.push_back(all);
    size_t refused = 0;
    for (const ResourceNameSet& names : sets)
    {
        std::vector<uint64_t> looked(names.size(), 99);
        std::vector<uint64_t> opened(names.size(), 99);
        const bool lookedAll = location->GetReadableSizes(names, looked.data());
        const bool openedAll = location->ResourceConcreteLocation::GetReadableSizes(names, opened.data());
        EXPECT_EQ(lookedAll, openedAll) << names.size() << " names from " << names.begin()->AsString();
        EXPECT_EQ(looked, opened) << names.size() << " names from " << names.begin()->AsString();
        refused += openedAll ? 0 : 1;
    }
    EXPECT_GE(refused, 3u) << "the gone file, the dangling link and every file at once";
    // The sizes are the files' as they are now.
    std::vector<uint64_t> sizes(1, 0);
    ASSERT_TRUE(location->GetReadableSizes(ResourceNameSet{Symbol("grown.bin")}, sizes.data()));
    EXPECT_EQ(sizes[0], 10u);
    ASSERT_TRUE(location->GetReadableSizes(ResourceNameSet{Symbol("link.bin")}, sizes.data()));
    EXPECT_EQ(sizes[0], 5u);
    EXPECT_TRUE(location->GetReadableSizes(ResourceNameSet(), nullptr));
    fs::permissions(mFolder.mPath / "locked.bin", fs::perms::owner_all);
    delete location.Detach();
}

TEST_F(ResourceDirectoryTest, DirectoryLocationNameTakenByAnotherKindAnswersThatLocation)
{
    HeldNamesLocation archive("<archive mount>");
    const std::string wanted = mFolder.mPath.string() + "/never-made";
    EXPECT_EQ(ResourceConcreteLocation_Directory::Create(Symbol("<archive mount>"), String(wanted.c_str()), true).Get(),
              &archive);
    EXPECT_FALSE(fs::exists(wanted));
    EXPECT_EQ(FindOrCreateDirectoryLocation(Symbol("<archive mount>"), Directory()).Get(), &archive);
    EXPECT_FALSE(FindOrCreateDirectoryLocation(Symbol("<no folder>"), Ptr<ResourceDirectory>()));
}
} // namespace

#include <thread>
#include <vector>

namespace
{
// Any thread may use a folder: creations and lookups from several threads at once all land.
TEST_F(ResourceDirectoryTest, ThreadedCreatesAndLookupsShareOneFolder)
{
    Ptr<ResourceDirectory> directory = Directory();
    ASSERT_TRUE(directory);
    constexpr int kThreads = 4;
    constexpr int kFilesEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> created{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i)
            {
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i) + ".bin";
                if (directory->CreateResource(String(name.c_str()), ResourceOpenMode::Write))
                    ++created;
                directory->Exists(Symbol(("t" + std::to_string((t + 1) % kThreads) + "_0.bin").c_str()));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), kThreads * kFilesEach);
    ResourceFileNameSet names;
    directory->GetResourceNames(names, nullptr);
    EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kFilesEach));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(directory->Exists(Symbol(("t" + std::to_string(t) + "_24.bin").c_str())));
}
} // namespace
