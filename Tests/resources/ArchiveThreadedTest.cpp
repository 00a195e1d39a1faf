#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "containers/Set.h"
#include "resources/ArchiveTestSupport.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/archive/VHArchive2.h"

namespace
{

std::vector<ArchiveMember> ManyMembers(int count)
{
    std::vector<ArchiveMember> members;
    for (int i = 0; i < count; ++i)
        members.push_back(
            {"Entry_" + std::to_string(i) + ".prop", std::string(size_t(i % 7) * 3000, char('a' + i % 26))});
    return members;
}

class ArchiveThreadedTest : public ::testing::TestWithParam<int>
{
protected:
    CompressedReadServices mServices;
};

TEST_P(ArchiveThreadedTest, DeflatedArchivesReadLikePlainOnes)
{
    ArchiveLayout layout;
    layout.version = GetParam();
    const std::vector<ArchiveMember> members = ManyMembers(30);
    auto files = std::make_unique<MemoryFilesLocation>(("deflate_files_v" + std::to_string(GetParam())).c_str());
    files->Put("packed.vharch", BuildArchive(members, layout, true));
    // Declared first, so that the location outlives the counted pointer to it.
    std::unique_ptr<ResourceConcreteLocation> owner;
    Ptr<ResourceConcreteLocation> made;
    CreateConcreteArchiveLocation(made, Symbol(("deflate_v" + std::to_string(GetParam())).c_str()),
                                  files->OpenFile("packed.vharch"), -1);
    ASSERT_TRUE(made);
    owner.reset(made.Get());
    for (const ArchiveMember& member : members)
    {
        const Symbol name(member.name.c_str());
        EXPECT_EQ(ReadWhole(made->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting)), member.bytes)
            << member.name;
        EXPECT_EQ(made->GetFileName(name), String(member.name.c_str()));
    }
    ResourceFileNameSet names;
    const String pattern("entry_1*");
    EXPECT_TRUE(made->GetResourceFileNames(names, &pattern));
    size_t expected = 0;
    for (const ArchiveMember& member : members)
        expected += member.name.rfind("Entry_1", 0) == 0;
    EXPECT_EQ(names.size(), expected);
}

TEST_P(ArchiveThreadedTest, ReadersRunWhileTheLocationIsDisabledAndEnabled)
{
    ArchiveLayout layout;
    layout.version = GetParam();
    const std::vector<ArchiveMember> members = ManyMembers(24);
    auto files = std::make_unique<MemoryFilesLocation>(("threaded_files_v" + std::to_string(GetParam())).c_str());
    files->Put("shared.vharch", BuildArchive(members, layout, GetParam() == 3));
    std::unique_ptr<ResourceConcreteLocation> owner;
    Ptr<ResourceConcreteLocation> made;
    CreateConcreteArchiveLocation(made, Symbol(("threaded_v" + std::to_string(GetParam())).c_str()),
                                  files->OpenFile("shared.vharch"), -1);
    ASSERT_TRUE(made);
    owner.reset(made.Get());
    made->Enable();

    std::atomic<int> wrong{0};
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 60; ++round)
            {
                const ArchiveMember& member = members[size_t(t * 7 + round) % members.size()];
                const Symbol name(member.name.c_str());
                // A disabled archive may load again on use; whatever it answers must be whole.
                if (Ptr<DataStream> stream =
                        made->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting))
                {
                    wrong += ReadWhole(stream) != member.bytes;
                    ++served;
                }
                const String text = made->GetFileName(name);
                wrong += !text.empty() && text != String(member.name.c_str());
                ResourceFileNameSet listed;
                if (round % 10 == 0 && made->GetResourceFileNames(listed, nullptr))
                    wrong += listed.size() != members.size();
            }
        });
    for (int i = 0; i < 40; ++i)
    {
        made->Disable();
        made->Enable();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(served.load(), 0);
    EXPECT_TRUE(made->HasResource(Symbol(members[0].name.c_str())));
}

INSTANTIATE_TEST_SUITE_P(Versions, ArchiveThreadedTest, ::testing::Values(2, 3, 4));

} // namespace
