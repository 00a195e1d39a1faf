#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "containers/Set.h"
#include "resources/ArchiveTestSupport.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/archive/VHArchive2.h"

namespace
{

// Archive files in a memory location; every archive location made is deleted with the fixture.
class ArchiveLocationHelpersTest : public ::testing::Test
{
protected:
    ArchiveLocationHelpersTest() : mFiles(std::make_unique<MemoryFilesLocation>(UniqueName("helper_files").c_str()))
    {
        mFiles->Put("First_Data.VHArch", BuildArchive(OneMember(), ArchiveLayout()));
        mFiles->Put("second.vharch", BuildArchive({{"other.prop", "xyz"}}, ArchiveLayout()));
        mFiles->Put("broken.vharch", BuildArchiveContent(OneMember(), ArchiveLayout()));
    }
    ~ArchiveLocationHelpersTest() override
    {
        for (ResourceConcreteLocation* location : mMade)
            delete location;
    }

    static std::string UniqueName(const char* stem) { return std::string(stem) + "_" + std::to_string(sSerial++); }

    Ptr<ResourceConcreteLocation> Create(const std::string& name, const char* file, int32_t mode)
    {
        Ptr<ResourceConcreteLocation> out;
        CreateConcreteArchiveLocation(out, Symbol(name.c_str()), mFiles->OpenFile(file), mode);
        if (out && std::find(mMade.begin(), mMade.end(), out.Get()) == mMade.end())
            mMade.push_back(out.Get());
        return out;
    }

    std::unique_ptr<MemoryFilesLocation> mFiles;
    std::vector<ResourceConcreteLocation*> mMade;
    static inline int sSerial = 0;
};

TEST_F(ArchiveLocationHelpersTest, CreatingRegistersALocationNamedAfterTheArchiveFile)
{
    const std::string name = UniqueName("archive");
    const uint32_t before = ResourceLocation_VHArchive::GetCount();
    Ptr<ResourceConcreteLocation> made = Create(name, "first_data.vharch", ResourceLocation_VHArchive::kCacheNone);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRefCount(), 1);
    EXPECT_EQ(ResourceLocation_VHArchive::GetCount(), before + 1);
    EXPECT_EQ(ResourceLocationFind(Symbol(name.c_str())).Get(), made.Get());
    auto* archive = static_cast<ResourceLocation_VHArchive*>(made.Get());
    // The name as the file's own location gives it, not as it was asked for.
    EXPECT_EQ(archive->GetArchiveName(), String("First_Data.VHArch"));
    EXPECT_EQ(GetLocationArchive(made.Get()), archive->GetArchive());
    EXPECT_TRUE(made->HasResource(Symbol("m.prop")));
}

TEST_F(ArchiveLocationHelpersTest, AnExistingNameReturnsTheExistingLocationWhateverTheStreamAndMode)
{
    const std::string name = UniqueName("archive");
    Ptr<ResourceConcreteLocation> first = Create(name, "first_data.vharch", ResourceLocation_VHArchive::kCacheNone);
    Ptr<ResourceConcreteLocation> again = Create(name, "second.vharch", ResourceLocation_VHArchive::kCacheMemory);
    ASSERT_TRUE(first);
    EXPECT_EQ(again.Get(), first.Get());
    auto* archive = static_cast<ResourceLocation_VHArchive*>(first.Get());
    EXPECT_EQ(archive->GetCacheMode(), ResourceLocation_VHArchive::kCacheNone);
    EXPECT_FALSE(archive->IsCachingRequested());
    EXPECT_FALSE(first->HasResource(Symbol("other.prop")));
}

TEST_F(ArchiveLocationHelpersTest, AStreamWithoutAnArchiveTableRegistersNothing)
{
    const uint32_t before = ResourceLocation_VHArchive::GetCount();
    for (const char* file : {"broken.vharch", "missing.vharch"})
    {
        const std::string name = UniqueName("archive");
        EXPECT_FALSE(Create(name, file, ResourceLocation_VHArchive::kCacheNone)) << file;
        EXPECT_FALSE(ResourceLocationFind(Symbol(name.c_str()))) << file;
    }
    EXPECT_EQ(ResourceLocation_VHArchive::GetCount(), before);
}

TEST_F(ArchiveLocationHelpersTest, FindingByArchiveNameIsExactWhilePatternsIgnoreCase)
{
    Ptr<ResourceConcreteLocation> first = Create(UniqueName("archive"), "first_data.vharch", -1);
    Ptr<ResourceConcreteLocation> twin = Create(UniqueName("archive"), "first_data.vharch", -1);
    Ptr<ResourceConcreteLocation> second = Create(UniqueName("archive"), "second.vharch", -1);
    ASSERT_TRUE(first && twin && second);

    Ptr<ResourceLocation_VHArchive> found;
    FindArchiveLocation(found, String("First_Data.VHArch"));
    // The oldest of the two with that name.
    EXPECT_EQ(found.Get(), first.Get());
    FindArchiveLocation(found, String("first_data.vharch"));
    EXPECT_FALSE(found);
    FindArchiveLocation(found, String("First_Data.VHAr"));
    EXPECT_FALSE(found);

    ResourceFileNameSet names;
    FindArchiveResource(names, String("first_data.vharch"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*names.begin(), String("First_Data.VHArch"));

    ResourceFileNameSet all;
    FindArchiveResource(all, String("*"));
    EXPECT_EQ(all.count(String("First_Data.VHArch")), 1u);
    EXPECT_EQ(all.count(String("second.vharch")), 1u);
    // '?' does not stand for the dot.
    ResourceFileNameSet none;
    FindArchiveResource(none, String("second?vharch"));
    EXPECT_TRUE(none.empty());
}

TEST_F(ArchiveLocationHelpersTest, RepointingReplacesTheReaderOnlyForAReadableArchive)
{
    Ptr<ResourceConcreteLocation> made = Create(UniqueName("archive"), "first_data.vharch", -1);
    ASSERT_TRUE(made);
    VHArchive2* old = GetLocationArchive(made.Get());

    EXPECT_EQ(SetLocationArchiveStream(made.Get(), mFiles->OpenFile("broken.vharch")), nullptr);
    EXPECT_EQ(GetLocationArchive(made.Get()), old);
    EXPECT_TRUE(made->HasResource(Symbol("m.prop")));

    VHArchive2* replaced = SetLocationArchiveStream(made.Get(), mFiles->OpenFile("second.vharch"));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(GetLocationArchive(made.Get()), replaced);
    EXPECT_TRUE(made->HasResource(Symbol("other.prop")));
    EXPECT_FALSE(made->HasResource(Symbol("m.prop")));

    // Other kinds of location have no reader and are left alone.
    EXPECT_EQ(GetLocationArchive(mFiles.get()), nullptr);
    EXPECT_EQ(SetLocationArchiveStream(mFiles.get(), mFiles->OpenFile("second.vharch")), nullptr);
}

TEST_F(ArchiveLocationHelpersTest, OnlyTheMemoryModeWordCreatesACachedArchive)
{
    struct ModeCase
    {
        const char* word;
        int32_t mode;
    };
    const ModeCase cases[] = {{"mem", 0}, {"MEM", 0}, {"hddsync", -1}, {"hddasync", -1}, {"", -1}, {"none", -1}};
    for (const ModeCase& c : cases)
        EXPECT_EQ(ArchiveCreationCacheMode(String(c.word)), c.mode) << c.word;

    // An archive named for synchronous disk caching is created uncached and stays so when enabled.
    Ptr<ResourceConcreteLocation> sync =
        Create(UniqueName("data_sync"), "second.vharch", ArchiveCreationCacheMode(String("hddsync")));
    ASSERT_TRUE(sync);
    auto* archive = static_cast<ResourceLocation_VHArchive*>(sync.Get());
    sync->Enable();
    EXPECT_EQ(archive->GetCacheMode(), ResourceLocation_VHArchive::kCacheNone);
    EXPECT_FALSE(archive->IsCachingRequested());
    EXPECT_FALSE(sync->IsCachePending());

    Ptr<ResourceConcreteLocation> mem =
        Create(UniqueName("data_mem"), "first_data.vharch", ArchiveCreationCacheMode(String("mem")));
    ASSERT_TRUE(mem);
    EXPECT_TRUE(static_cast<ResourceLocation_VHArchive*>(mem.Get())->IsCachingRequested());
    EXPECT_EQ(ReadWhole(mem->Open(Symbol("m.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting)), "abc");
}

} // namespace
