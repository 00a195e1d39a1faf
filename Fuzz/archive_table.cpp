// libFuzzer target of the archive reader: loads the input as an archive file (VHA2, VHA3 or VHA4 in
// a plain or deflate container), then looks names up, reads names and entries and lists them.
// With ARCHIVE_FUZZ_SEEDS=<folder> set, the seeds are first written there by the tests' archive
// builder (each version, plain and deflate, near page edges, unsorted version 2 entries).

#include "FuzzSupport.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/ResourcesStartUp.h"
#include "resources/archive/VHArchive2.h"
#include "streams/MemoryStreams.h"
#include "support/ArchiveBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<ArchiveMember> SeedMembers(int variant)
{
    std::vector<ArchiveMember> members = {{"m.prop", "abc"}, {"empty.prop", ""}, {"Script.LUA", "return 1"}};
    if (variant == 1)
        members.push_back({std::string(65000, 'n') + ".prop", std::string(300, 'x')});
    if (variant == 2)
        for (int i = 0; i < 50; ++i)
            members.push_back(
                {"entry_" + std::to_string(i) + ".prop", std::string(size_t(i) * 11, char('a' + i % 26))});
    return members;
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    for (int version : {2, 3, 4})
        for (bool compress : {false, true})
            for (int variant = 0; variant < 3; ++variant)
            {
                ArchiveLayout layout;
                layout.version = version;
                layout.keepMemberOrder = variant == 2;
                WriteSeedBytes(folder, seed++, ".vharch", BuildArchive(SeedMembers(variant), layout, compress));
            }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    if (const char* folder = std::getenv("ARCHIVE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> file = CreateNamedBufferStream(Symbol("fuzz.vharch"), const_cast<uint8_t*>(data), size);
    std::unique_ptr<VHArchive2> reader = VHArchive2::Create(file);
    if (!reader || !reader->IsTableLoaded())
        return 0;
    ResourceFileNameSet names;
    ResourceNameSet symbols;
    reader->ListArchiveNames(&symbols, &names, nullptr);
    const String pattern("*.prop");
    reader->GetNames(symbols, &pattern);
    std::vector<uint8_t> bytes(0x1000);
    int visited = 0;
    for (const Symbol& name : symbols)
    {
        if (++visited > 64)
            break;
        reader->GetEntryName(name);
        if (Ptr<DataStream> entry = reader->OpenEntry(name))
        {
            DataStreamOp op;
            op.mpBuffer = bytes.data();
            op.mSize = uint32_t(bytes.size());
            entry->Read(op);
        }
    }
    reader->HasEntry(Symbol("m.prop"));
    return 0;
}
