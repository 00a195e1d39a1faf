// The framer without a script host: which folders mount and under what names, the configurations
// it keeps, archives mounted by the address of their file; the folders that scripts and
// descriptions may reach or write through; the descriptions of the sets' mapping records and of
// configurations, and of the arrays of both; the maps of addresses and of sets by name, and the set
// of waiting folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "meta/MetaClassDescription.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourceFramerScriptHost.h"
#include "resources/framer/ResourceFramerStartUp.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/framer/ResourceSetTypes.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "support/MetaStreamTestSupport.h"
#include "support/MetaTestSupport.h"
#include "support/ResourceSetsReset.h"

namespace fs = std::filesystem;

namespace
{
int gSoundSynchronizations = 0;
int gShaderPackLoads = 0;

class FramerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetResourceSets();
        // No script host in this layer: the framer mounts, runs nothing.
        GetResourceFramerScriptHost() = ResourceFramerScriptHost();
        gSoundSynchronizations = 0;
        GetResourcePatchSetHooks().sound.synchronizeSound = [] { ++gSoundSynchronizations; };
        gShaderPackLoads = 0;
        GetResourcePatchSetHooks().render.loadNewShaderPackages = [] {
            // Last: after the sound system has caught up.
            EXPECT_EQ(gSoundSynchronizations, gShaderPackLoads + 1);
            ++gShaderPackLoads;
        };
    }
    void TearDown() override
    {
        GetResourcePatchSetHooks().sound.synchronizeSound = nullptr;
        GetResourcePatchSetHooks().render.loadNewShaderPackages = nullptr;
        ResetResourceSets();
    }

    static void Inject(const TempFolder& folder)
    {
        InjectLocationIntoResourceSystem(ResourceDirectory::Create(String(folder.mPath.c_str()), false));
    }
    static bool Mounted(int number)
    {
        const std::string name = "<GameDataMountPoint" + std::to_string(number) + ">/";
        return ResourceLocationFind(Symbol(name.c_str())) != nullptr;
    }
};

TEST_F(FramerTest, OnlyFoldersWithDescriptionsMountAndNumbersAreNeverReused)
{
    TempFolder plain("framer_plain");
    TempFolder described("framer_described");
    TempFolder shouting("framer_shouting");
    WriteTextFile(plain.mPath / "hero.prop", "x");
    WriteTextFile(described.mPath / "_resgame.lua", "-- nothing");
    WriteTextFile(shouting.mPath / "_RESGAME.LUA", "-- nothing");
    ResourceFramer* framer = ResourceFramer::Get();
    ASSERT_NE(framer, nullptr);
    EXPECT_EQ(GetResourceDirectories(), framer);

    Inject(plain);
    Inject(described);
    Inject(described); // once however often it is handed over
    EXPECT_EQ(framer->GetWaitingDirectoryCount(), 2u);
    EXPECT_TRUE(framer->MountGameData());
    EXPECT_EQ(framer->GetWaitingDirectoryCount(), 0u);
    EXPECT_EQ(framer->GetMountCounter(), 1);
    EXPECT_TRUE(Mounted(0));
    EXPECT_FALSE(Mounted(1));

    // A description with an upper-case extension still makes its folder mount.
    Inject(shouting);
    EXPECT_TRUE(framer->MountGameData());
    EXPECT_EQ(framer->GetMountCounter(), 2);
    EXPECT_TRUE(Mounted(1));
    Ptr<ResourceConcreteLocation> second = ResourceLocationFind(Symbol("<GameDataMountPoint1>/"));
    EXPECT_TRUE(second->HasResource(Symbol("_resgame.lua")));
    // The sound system catches up after every mount, and the shader packs of the new folders load.
    EXPECT_EQ(gSoundSynchronizations, 2);
    EXPECT_EQ(gShaderPackLoads, 2);
}

// A script host that only notes which description files the framer asks it to run.
std::vector<std::string> gRunFiles;
ResourceFramerScriptHost NotingScriptHost()
{
    ResourceFramerScriptHost host;
    host.isActive = [] { return true; };
    host.boot = [] {};
    host.shutdown = [] {};
    host.runChunk = [](const char*, size_t, const char*) {};
    host.setDescriptionGlobals = [](const String&, const String&) {};
    host.runLocationFile = [](const Ptr<ResourceConcreteLocation>&, const String& fileName) {
        gRunFiles.emplace_back(fileName.c_str());
    };
    host.callGlobal = [](const char*) {};
    host.logAssemblyReports = [] {};
    return host;
}

TEST_F(FramerTest, ADownloadedFolderIsMappedUnderTheRootOnceWithoutRunningItsScripts)
{
    TempFolder local("framer_local");
    TempFolder downloaded("framer_downloaded");
    WriteTextFile(local.mPath / "_resgame.lua", "-- runs");
    WriteTextFile(downloaded.mPath / "_resdlc.lua", "-- never runs");
    WriteTextFile(downloaded.mPath / "dlc.prop", "x");
    Ptr<ResourceDirectory> folder = ResourceDirectory::Create(String(downloaded.mPath.c_str()), false);
    ASSERT_TRUE(folder);
    folder->SetOrigin(ResourceDirectory::Origin::Downloaded);
    gRunFiles.clear();
    GetResourceFramerScriptHost() = NotingScriptHost();
    ResourceFramer* framer = ResourceFramer::Get();
    EXPECT_FALSE(ResourceExistsAnywhere(Symbol("dlc.prop")));

    Inject(local);
    InjectLocationIntoResourceSystem(folder);
    EXPECT_TRUE(framer->MountGameData());
    EXPECT_EQ(gRunFiles, std::vector<std::string>{"_resgame.lua"});
    EXPECT_EQ(framer->GetMountCounter(), 2);
    EXPECT_TRUE(ResourceExistsAnywhere(Symbol("dlc.prop")));
    // The folder's own set, named after its mount point, above the game data.
    Ptr<ResourcePatchSet> set;
    for (const char* name : {"<GameDataMountPoint0>/", "<GameDataMountPoint1>/"})
        if (Ptr<ResourcePatchSet> found = ResourcePatchSet::Find(Symbol(name)))
            set = found;
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_EQ(set->GetPriority(), ResourceFramer::kDownloadedContentPriority);

    // Handed over again (its content mounted a second time): nothing more is mounted or mapped.
    InjectLocationIntoResourceSystem(folder);
    EXPECT_TRUE(framer->MountGameData());
    EXPECT_EQ(framer->GetMountCounter(), 2);
    EXPECT_EQ(gRunFiles, std::vector<std::string>{"_resgame.lua"});
    GetResourceFramerScriptHost() = ResourceFramerScriptHost();
}

TEST_F(FramerTest, ConfigurationsAreFoundByNameIgnoringCase)
{
    ResourceFramer* framer = ResourceFramer::Get();
    ResourceFramer::ResourceLocationConfiguration first;
    first.name = "Project";
    first.priority = 1;
    ResourceFramer::ResourceLocationConfiguration second = first;
    second.priority = 2;
    framer->AddConfiguration(first);
    framer->AddConfiguration(second);
    const ResourceFramer::ResourceLocationConfiguration* found = framer->FindConfiguration(String("PROJECT"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->priority, 1);
    EXPECT_EQ(framer->FindConfiguration(String("Projects")), nullptr);
    EXPECT_EQ(framer->GetConfigurations().size(), 2u);
    EXPECT_STREQ(GetResourceSetScriptPattern(), "_res*");
}

TEST_F(FramerTest, ArchivesMountByTheAddressOfTheirFile)
{
    // No location holds a bare name.
    EXPECT_FALSE(MountArchiveByAddress(Symbol("<data.vharch>/"), ResourceAddress("data.vharch"), 0));
    EXPECT_FALSE(ResourceLocationFind(Symbol("<data.vharch>/")));

    // The reset at the end deletes every location, this one included.
    auto* files = new MemoryFilesLocation("<framer files>/");
    files->Put("Data.vharch", BuildArchive(OneMember(), ArchiveLayout()));
    files->Put("other.vharch", BuildArchive({{"other.prop", "xyz"}}, ArchiveLayout()));
    files->Put("flat.vharch", BuildArchiveContent(OneMember(), ArchiveLayout()));
    struct Case
    {
        const char* location;
        const char* file;
        int32_t mode;
        bool mounted;
    };
    const Case cases[] = {
        {"<framer data>/", "data.vharch", ResourceLocation_VHArchive::kCacheMemory, true},
        {"<framer flat>/", "flat.vharch", ResourceLocation_VHArchive::kCacheNone, false},
        {"<framer missing>/", "missing.vharch", ResourceLocation_VHArchive::kCacheNone, false},
        // An existing name keeps its location: no new reader, the mode not applied.
        {"<framer data>/", "other.vharch", ResourceLocation_VHArchive::kCacheNone, true},
    };
    const uint32_t before = ResourceLocation_VHArchive::GetCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(MountArchiveByAddress(Symbol(c.location), files->mAddress.CreateChild(Symbol(c.file)), c.mode),
                  c.mounted);
        EXPECT_EQ(ResourceLocationFind(Symbol(c.location)).Get() != nullptr, c.mounted);
    }
    EXPECT_EQ(ResourceLocation_VHArchive::GetCount(), before + 1);
    Ptr<ResourceConcreteLocation> found = ResourceLocationFind(Symbol("<framer data>/"));
    auto* archive = dynamic_cast<ResourceLocation_VHArchive*>(found.Get());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->GetArchiveName(), String("Data.vharch"));
    EXPECT_EQ(archive->GetCacheMode(), ResourceLocation_VHArchive::kCacheMemory);
    EXPECT_TRUE(archive->HasResource(Symbol("M.PROP")));
    EXPECT_FALSE(archive->HasResource(Symbol("other.prop")));
    EXPECT_EQ(ReadWhole(archive->Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)),
              "abc");
}

class PathPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(mGame.mPath / "sub");
        fs::create_directories(mUser.mPath / "saves");
        fs::create_directories(mElsewhere.mPath);
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(mGame.mPath.c_str()));
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String((mUser.mPath.string() + "/").c_str()));
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::Temp, String(mTemp.mPath.c_str()));
    }
    void TearDown() override { ResourcePathPolicy::ClearRoots(); }

    TempFolder mGame{"policy_game"};
    TempFolder mUser{"policy_user"};
    TempFolder mTemp{"policy_temp"};
    TempFolder mElsewhere{"policy_elsewhere"};
};

TEST_F(PathPolicyTest, FoldersResolveInsideTheRootsWithoutClimbing)
{
    struct Case
    {
        std::string path;
        bool mountable;
        bool writable;
    };
    const std::string game = mGame.mPath.string();
    const std::string user = mUser.mPath.string();
    const Case cases[] = {
        {game, true, false},
        {game + "/", true, false},
        {game + "/sub/", true, false},
        {game + "/not_made_yet/", true, false},
        {user + "/saves", true, true},
        {mTemp.mPath.string(), true, true},
        {mElsewhere.mPath.string(), false, false},
        {game + "/../" + mElsewhere.mPath.filename().string(), false, false},
        {game + "/sub/../sub", false, false},
        {game + "\\sub\\..\\..", false, false},
        {game + "_suffix", false, false},
        {"", false, false},
        {"/", false, false},
        {"relative/..", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResourcePathPolicy::IsMountableFolder(String(c.path.c_str())), c.mountable);
        EXPECT_EQ(ResourcePathPolicy::IsWritableFolder(String(c.path.c_str())), c.writable);
    }
}

// Set descriptions lower-case the folder they name: a root whose path has upper-case letters still
// holds it.
TEST(PathPolicyCaseTest, ALowerCasedFolderOfAMixedCaseRootIsInsideIt)
{
    TempFolder game("policy_Mixed_Case");
    fs::create_directories(game.mPath / "Data");
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, String(game.mPath.c_str()));
    std::string lowered = (game.mPath / "Data/").string();
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    const struct
    {
        std::string path;
        bool mountable;
    } cases[] = {
        {(game.mPath / "Data/").string(), true},
        {lowered, true},
        {lowered + "not_made_yet/", true},
        {lowered + "../..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourcePathPolicy::IsMountableFolder(String(c.path.c_str())), c.mountable) << c.path;
    ResourcePathPolicy::ClearRoots();
}

TEST_F(PathPolicyTest, ALinkOutOfARootIsFollowedAndRefused)
{
    std::error_code error;
    fs::create_directory_symlink(mElsewhere.mPath, mGame.mPath / "escape", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here";
    EXPECT_FALSE(ResourcePathPolicy::IsMountableFolder(String((mGame.mPath / "escape").c_str())));
}

TEST_F(PathPolicyTest, OnlyDirectoryLocationsUnderUserOrTempAreWritable)
{
    Ptr<ResourceConcreteLocation> saves = ResourceConcreteLocation_Directory::Create(
        Symbol("<policy saves>/"), String((mUser.mPath / "saves").c_str()), false);
    Ptr<ResourceConcreteLocation> data =
        ResourceConcreteLocation_Directory::Create(Symbol("<policy data>/"), String(mGame.mPath.c_str()), false);
    Ptr<ResourceConcreteLocation> held = new HeldNamesLocation("<policy held>/");
    EXPECT_TRUE(IsWritableResourceLocation(saves));
    EXPECT_FALSE(IsWritableResourceLocation(data));
    EXPECT_FALSE(IsWritableResourceLocation(held));
    EXPECT_FALSE(IsWritableResourceLocation(nullptr));
    ResourcePathPolicy::ClearRoots();
    EXPECT_FALSE(IsWritableResourceLocation(saves));
    for (Ptr<ResourceConcreteLocation>* location : {&saves, &data, &held})
        delete location->Detach();
}
} // namespace

namespace
{
TEST(ResourceSetDescriptions, SetDataHasItsTwoNamesAndConfigurationsNone)
{
    MetaClassDescription* setData = GetMetaClassDescription<ResourcePatchSet::SetData>();
    ASSERT_NE(setData, nullptr);
    EXPECT_STREQ(setData->GetName().c_str(), "ResourcePatchSet::SetData");
    EXPECT_EQ(setData->mClassSize, static_cast<int32_t>(sizeof(ResourcePatchSet::SetData)));
    const char* names[] = {"mSrcLocation", "mDstLocation"};
    MetaMemberDescription* member = setData->mpFirstMember;
    for (const char* name : names)
    {
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->mpName, name);
        EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<Symbol>());
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(setData->mpFirstMember->mpNextMember->mOffset,
              static_cast<int64_t>(offsetof(ResourcePatchSet::SetData, mDstLocation)));

    MetaClassDescription* configuration = GetMetaClassDescription<ResourceFramer::ResourceLocationConfiguration>();
    ASSERT_NE(configuration, nullptr);
    EXPECT_STREQ(configuration->GetName().c_str(), "ResourceFramer::ResourceLocationConfiguration");
    EXPECT_EQ(configuration->mpFirstMember, nullptr);
    EXPECT_EQ(configuration->mClassSize, static_cast<int32_t>(sizeof(ResourceFramer::ResourceLocationConfiguration)));
}

TEST(ResourceSetDescriptions, ArraysOfMappingsAndConfigurationsAreContainers)
{
    StartSerialisation();
    RegisterResourceSetTypes();
    struct Case
    {
        MetaClassDescription* description;
        const char* name;
        MetaClassDescription* element;
    };
    const Case cases[] = {
        {GetMetaClassDescription<DCArray<ResourcePatchSet::SetData>>(), "DCArray<ResourcePatchSet::SetData>",
         GetMetaClassDescription<ResourcePatchSet::SetData>()},
        {GetMetaClassDescription<DCArray<ResourceFramer::ResourceLocationConfiguration>>(),
         "DCArray<ResourceFramer::ResourceLocationConfiguration>",
         GetMetaClassDescription<ResourceFramer::ResourceLocationConfiguration>()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.description, nullptr);
        EXPECT_TRUE(c.description->IsInitialised());
        EXPECT_STREQ(c.description->GetName().c_str(), c.name);
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.name)), c.description);
        EXPECT_NE(c.description->mFlags & MetaClassDescription::eFlag_Container, 0u);
        for (int32_t id : {eMetaOpId_Serialize, eMetaOpId_SerializeComplete, eMetaOpId_StateCrc, eMetaOpId_Equivalence,
                           eMetaOpId_FromString, eMetaOpId_ToString, eMetaOpId_PreloadReferences})
            EXPECT_NE(c.description->GetOperation(id), nullptr) << id;
        void* made = c.description->New();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<ContainerInterface*>(static_cast<DCArray<ResourcePatchSet::SetData>*>(made))
                      ->GetContainerDataClassDescription(),
                  c.element);
        c.description->Delete(made);
    }

    // Mappings go through a stream element by element.
    DCArray<ResourcePatchSet::SetData> mappings;
    mappings.Push({Symbol("<Data>/"), Symbol("<>")});
    mappings.Push({Symbol("<Patch>/"), Symbol("<Game>")});
    int32_t written = -1;
    const Bytes bytes = WriteObject(mappings, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    DCArray<ResourcePatchSet::SetData> read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.GetSize(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i].mSrcLocation, mappings[i].mSrcLocation) << i;
        EXPECT_EQ(read[i].mDstLocation, mappings[i].mDstLocation) << i;
    }
}
} // namespace

namespace
{
using AddressMap = Map<Symbol, ResourceAddress, std::less<Symbol>>;
using SetMap = Map<Symbol, Ptr<ResourcePatchSet>, std::less<Symbol>>;
using FolderSet = Set<Ptr<ResourceDirectory>, std::less<Ptr<ResourceDirectory>>>;

template <class C>
bool EqualThroughDescription(C& a, C& b)
{
    MetaOperationEquivalence record{false, &b};
    EXPECT_EQ(PerformMetaOperation(static_cast<ContainerInterface*>(&a), GetMetaClassDescription<C>(), nullptr,
                                   eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record),
              eMetaOp_Succeed);
    return record.mbEqual;
}

TEST_F(FramerTest, MapsOfAddressesAndSetsAndTheSetOfFoldersAreContainers)
{
    StartSerialisation();
    RegisterResourceSetTypes();
    MetaClassDescription* pointer = GetMetaClassDescription<Ptr<PtrBase>>();
    struct Case
    {
        MetaClassDescription* description;
        const char* name;
        std::vector<int32_t> operations;
        MetaClassDescription* key;
        MetaClassDescription* value;
        ContainerInterface* (*make)();
    };
    // A set has no keys apart from its elements.
    const Case cases[] = {
        {GetMetaClassDescription<AddressMap>(),
         "Map<Symbol,ResourceAddress,less<Symbol>>",
         {74, 75, 15, 9},
         GetMetaClassDescription<Symbol>(),
         GetMetaClassDescription<ResourceAddress>(),
         []() -> ContainerInterface* { return new AddressMap(); }},
        {GetMetaClassDescription<SetMap>(),
         "Map<Symbol,Ptr<ResourcePatchSet>,less<Symbol>>",
         {74, 75, 15, 9},
         GetMetaClassDescription<Symbol>(),
         pointer,
         []() -> ContainerInterface* { return new SetMap(); }},
        {GetMetaClassDescription<FolderSet>(),
         "Set<Ptr<ResourceDirectory>,less<Ptr<ResourceDirectory>>>",
         {74, 75, 9},
         nullptr,
         pointer,
         []() -> ContainerInterface* { return new FolderSet(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.description, nullptr);
        EXPECT_TRUE(c.description->IsInitialised());
        EXPECT_STREQ(c.description->GetName().c_str(), c.name);
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.name)), c.description);
        EXPECT_EQ(c.description->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised),
                  static_cast<uint32_t>(MetaClassDescription::eFlag_Container));
        EXPECT_EQ(MemberNames(c.description), std::vector<std::string>{"Baseclass_ContainerInterface"});
        EXPECT_EQ(OperationIds(c.description), c.operations);
        std::unique_ptr<ContainerInterface> made(c.make());
        EXPECT_EQ(made->GetMetaClassDescription(), c.description);
        EXPECT_EQ(made->GetContainerKeyClassDescription(), c.key);
        EXPECT_EQ(made->GetContainerDataClassDescription(), c.value);
    }
    // Registering again adds nothing.
    RegisterResourceSetTypes();
    EXPECT_EQ(OperationIds(GetMetaClassDescription<FolderSet>()), (std::vector<int32_t>{74, 75, 9}));
}

TEST_F(FramerTest, AddressMapsCompareKeysAndAddressesButStoreOnlyTheirKeys)
{
    StartSerialisation();
    RegisterResourceSetTypes();
    const ResourceAddress* folder = ResourceAddress::Intern(ResourceAddress("/framer-map/"));
    const ResourceAddress* other = ResourceAddress::Intern(ResourceAddress("/framer-other/"));
    AddressMap addresses;
    addresses[Symbol("a.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("a.prop"), folder);
    addresses[Symbol("b.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("b.prop"), folder);

    AddressMap same;
    same[Symbol("b.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("b.prop"), folder);
    same[Symbol("a.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("a.prop"), folder);
    AddressMap moved = same;
    moved[Symbol("b.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("b.prop"), other);
    AddressMap renamed = same;
    renamed.erase(Symbol("b.prop"));
    renamed[Symbol("c.prop")] = ResourceAddress(ResourceAddress::eScheme_File, Symbol("b.prop"), folder);
    EXPECT_TRUE(EqualThroughDescription(addresses, same));
    EXPECT_FALSE(EqualThroughDescription(addresses, moved));
    EXPECT_FALSE(EqualThroughDescription(addresses, renamed));

    // Addresses are never stored: the keys come back, each with the empty address.
    int32_t written = -1;
    const Bytes bytes = WriteObject(addresses, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    AddressMap empty;
    const Bytes emptyBytes = WriteObject(empty);
    EXPECT_EQ(DefaultSection(bytes).size(), DefaultSection(emptyBytes).size() + 2 * sizeof(uint64_t));
    AddressMap read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.size(), addresses.size());
    for (const auto& entry : addresses)
    {
        ASSERT_EQ(read.count(entry.first), 1u);
        EXPECT_TRUE(read[entry.first] == ResourceAddress::sEmpty);
    }

    // A count beyond the keys the section holds stops the read where the keys end.
    const size_t countAt = 20 + 12 * static_cast<size_t>(ReadU32(bytes, 16)); // after the class table
    ASSERT_EQ(ReadU32(bytes, countAt), 2u);
    for (uint32_t count : {3u, 0x7FFFFFFFu})
    {
        SCOPED_TRACE(count);
        Bytes corrupt = bytes;
        std::memcpy(corrupt.data() + countAt, &count, sizeof(count));
        AddressMap partial;
        EXPECT_EQ(ReadObject(corrupt, partial), eMetaOp_Fail);
        EXPECT_LE(partial.size(), addresses.size());
    }
}

TEST_F(FramerTest, CountedPointerContainersStoreNoPointers)
{
    StartSerialisation();
    RegisterResourceSetTypes();
    TempFolder first("framer-set-first");
    TempFolder second("framer-set-second");
    FolderSet folders;
    folders.insert(ResourceDirectory::Create(String(first.mPath.c_str()), false));
    folders.insert(ResourceDirectory::Create(String(second.mPath.c_str()), false));
    ASSERT_EQ(folders.size(), 2u);
    FolderSet sameFolders = folders;
    FolderSet oneFolder;
    oneFolder.insert(*folders.begin());
    EXPECT_TRUE(EqualThroughDescription(folders, sameFolders));
    EXPECT_FALSE(EqualThroughDescription(folders, oneFolder));

    Ptr<ResourcePatchSet> set(new ResourcePatchSet());
    SetMap sets;
    sets[Symbol("framer-set")] = set;
    SetMap sameSets = sets;
    SetMap otherSets;
    otherSets[Symbol("framer-set")] = Ptr<ResourcePatchSet>(new ResourcePatchSet());
    EXPECT_TRUE(EqualThroughDescription(sets, sameSets));
    EXPECT_FALSE(EqualThroughDescription(sets, otherSets));

    // Only counts (and map keys) reach a stream: each skipped pointer makes the write report a
    // failure, and an empty set of folders goes through whole.
    FolderSet none;
    const Bytes noneBytes = WriteObject(none);
    int32_t written = -1;
    const Bytes folderBytes = WriteObject(folders, &written);
    EXPECT_EQ(written, eMetaOp_Fail);
    EXPECT_EQ(DefaultSection(folderBytes).size(), DefaultSection(noneBytes).size());
    FolderSet readNone;
    EXPECT_EQ(ReadObject(noneBytes, readNone), eMetaOp_Succeed);
    EXPECT_TRUE(readNone.empty());
}
} // namespace
