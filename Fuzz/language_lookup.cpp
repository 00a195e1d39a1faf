// libFuzzer target of the line lookups of the newer language databases: the input builds up to
// eight loaded databases (ids, projects, flags, expanded ranges, lines with aliases and duplicate
// ids across databases), then runs lookups by id (with and without the reporting out-parameter,
// following aliases or not, with the alias chain bit on or off), by resource name and by file
// name; every lookup must end and answer a line of a loaded database or nothing. The tail of the
// input is also read as a line id text. With LANGUAGE_LOOKUP_FUZZ_SEEDS=<folder> set, seeds are
// written there.

#include "FuzzSupport.h"
#include "chore/ChoreStartUp.h"
#include "language/LanguageDB.h"
#include "language/LanguageResIDText.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct LookupInput
{
    const uint8_t* mpData;
    size_t mSize;
    size_t mAt = 0;

    uint8_t Byte() { return mAt < mSize ? mpData[mAt++] : 0; }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    bool Done() const { return mAt >= mSize; }
};

// Ids that mostly land inside the few databases the input makes.
uint32_t LookupId(LookupInput& in)
{
    const uint8_t form = in.Byte();
    if (form & 1)
        return in.Word();
    return MakeLanguageResID(in.Byte() % 4, in.Byte() % 4, in.Byte() % 8);
}

bool HoldsLine(const std::vector<std::unique_ptr<LanguageDB>>& dbs, const LanguageRes* line)
{
    for (const std::unique_ptr<LanguageDB>& db : dbs)
    {
        for (const auto& [key, stored] : db->mLanguageResources)
        {
            if (&stored == line)
                return true;
        }
    }
    return false;
}

void WriteSeeds(const char* folder)
{
    const std::vector<uint8_t> seeds[] = {
        {2, 1, 1, 0, 3, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {1, 2, 2, 1, 1, 0, 2, 2, 3, 0, 0, 0, 0, 0, 2, 2, 3, 1, 0, 0, 2, 0, 2, 2, 3, 0, 0, 1, '4', '2'},
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("LANGUAGE_LOOKUP_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LookupInput in{data, size};
    std::vector<std::unique_ptr<LanguageDB>> dbs;
    const int count = in.Byte() % 9;
    for (int d = 0; d < count; ++d)
    {
        auto db = std::make_unique<LanguageDB>();
        db->mProjectID = in.Byte() % 4;
        db->miUniqueID = in.Byte() % 4;
        db->mFlags.mFlags = in.Byte() & 1;
        if (in.Byte() & 1)
            db->mExpandedIDRanges.Push(ProjectDatabaseIDPair{in.Byte() % 4u, static_cast<int32_t>(in.Byte() % 4)});
        const int lines = in.Byte() % 8;
        for (int l = 0; l < lines; ++l)
        {
            const uint32_t id = LookupId(in);
            LanguageRes& line = db->mLanguageResources[static_cast<ulong32>(id)];
            line.mID = id;
            line.mIDAlias = (in.Byte() & 1) ? LookupId(in) : 0;
            line.mResName = Symbol(std::to_string(in.Byte() % 16).c_str());
        }
        db->AddToLoadedList();
        dbs.push_back(std::move(db));
    }
    while (!in.Done() && in.mAt < size / 2 + 8)
    {
        const uint8_t op = in.Byte();
        SetFollowAliasChains((op & 8) != 0);
        LanguageDB* found = nullptr;
        LanguageRes* line = nullptr;
        switch (op % 3)
        {
        case 0: line = LanguageDB::FindLanguageRes(LookupId(in), (op & 16) ? &found : nullptr, (op & 32) != 0); break;
        case 1:
            line = LanguageDB::FindLanguageResByResName(Symbol(std::to_string(in.Byte() % 16).c_str()),
                                                        (op & 16) ? &found : nullptr, (op & 32) != 0);
            break;
        default:
            line = LanguageDB::FindLanguageResByName(String(std::to_string(LookupId(in)).c_str()),
                                                     (op & 16) ? &found : nullptr, (op & 32) != 0);
            break;
        }
        if (line != nullptr && !HoldsLine(dbs, line))
            std::abort();
        if (LanguageDB::GetLoadedCount() != static_cast<int32_t>(dbs.size()))
            std::abort();
    }
    SetFollowAliasChains(false);
    const std::string tail(reinterpret_cast<const char*>(data) + in.mAt, size - in.mAt);
    (void)ParseLanguageResIDText(tail.c_str());
    return 0;
}
