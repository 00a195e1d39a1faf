// Reading a 4,000-line "landb" through the meta stream beside a hand-written parser of the same
// bytes into plain structs keyed by id, with the same checks: the stream's magic, section sizes
// within the file, the class table against the classes the reader knows, block sizes kept inside
// their section (the reader resumes at each block's end), and element counts bounded by the bytes
// left. Both sides start from the bytes in memory and end with every line built.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "MetaBytesCursor.h"
#include "chore/ChoreStartUp.h"
#include "language/LanguageDB.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
using LandbBytes = std::vector<uint8_t>;

// --- The hand-written side ------------------------------------------------------------------------

struct PlainLocal
{
    std::string mPrefix;
    std::string mText;
    uint32_t mLocalInfo = 0;
};

struct PlainLine
{
    uint64_t mResName = 0;
    uint32_t mID = 0;
    uint32_t mIDAlias = 0;
    uint64_t mAnimation = 0;
    uint64_t mVoice = 0;
    std::vector<PlainLocal> mLocalData;
    float mLengthOverride = 0.0f;
    PlainLocal mResolved;
    int32_t mRecordingStatus = 0;
    uint32_t mFlags = 0;
};

struct PlainLandb
{
    int32_t mID = -1;
    int32_t mNextID = 1;
    std::map<uint32_t, PlainLine> mLines;
    std::vector<std::pair<uint64_t, int32_t>> mFlagIndex;
    std::vector<std::pair<int32_t, uint64_t>> mFlagIndexReverse;
    uint32_t mFlags = 0;
    uint32_t mProjectID = 0;
    std::vector<std::pair<uint32_t, int32_t>> mExpandedRanges;
};

void ParseBlockedText(MetaBytesCursor& in, std::string& out)
{
    const uint8_t* end = in.BeginBlock();
    in.Text(out);
    in.EndBlock(end);
}

uint32_t ParseBlockedU32(MetaBytesCursor& in)
{
    const uint8_t* end = in.BeginBlock();
    const uint32_t v = in.U32();
    in.EndBlock(end);
    return v;
}

uint64_t ParseBlockedU64(MetaBytesCursor& in)
{
    const uint8_t* end = in.BeginBlock();
    const uint64_t v = in.U64();
    in.EndBlock(end);
    return v;
}

void ParseLocal(MetaBytesCursor& in, PlainLocal& out)
{
    ParseBlockedText(in, out.mPrefix);
    ParseBlockedText(in, out.mText);
    out.mLocalInfo = ParseBlockedU32(in);
}

void ParseLine(MetaBytesCursor& in, PlainLine& out)
{
    out.mResName = in.U64();
    out.mID = in.U32();
    out.mIDAlias = in.U32();
    out.mAnimation = ParseBlockedU64(in);
    out.mVoice = ParseBlockedU64(in);
    const uint8_t* localEnd = in.BeginBlock();
    const uint32_t locals = in.Count(4 + 3 * 8);
    out.mLocalData.resize(locals);
    for (PlainLocal& local : out.mLocalData)
        ParseLocal(in, local);
    in.EndBlock(localEnd);
    out.mLengthOverride = in.F32();
    const uint8_t* resolvedEnd = in.BeginBlock();
    ParseLocal(in, out.mResolved);
    in.EndBlock(resolvedEnd);
    // The recording status is an enum wrapper: its value, then its (empty) base's block.
    const uint8_t* statusEnd = in.BeginBlock();
    out.mRecordingStatus = static_cast<int32_t>(in.U32());
    in.EndBlock(in.BeginBlock());
    in.EndBlock(statusEnd);
    out.mFlags = in.U32();
}

bool ParseLandb(const LandbBytes& bytes, const std::vector<MetaBytesClass>& known, PlainLandb& out)
{
    const uint8_t* section = nullptr;
    const uint8_t* sectionEnd = nullptr;
    if (!OpenDefaultSection(bytes.data(), bytes.size(), known, section, sectionEnd))
        return false;
    MetaBytesCursor in(section, sectionEnd);
    out.mID = static_cast<int32_t>(ParseBlockedU32(in));
    out.mNextID = static_cast<int32_t>(ParseBlockedU32(in));
    const uint8_t* linesEnd = in.BeginBlock();
    const uint32_t lines = in.Count(8 + 4 + 4 + 2 * 12 + 8 + 4 + 28 + 16 + 4);
    for (uint32_t i = 0; i < lines && in.Ok(); ++i)
    {
        const uint32_t key = in.U32();
        ParseLine(in, out.mLines[key]);
    }
    in.EndBlock(linesEnd);
    const uint8_t* registryEnd = in.BeginBlock();
    const uint8_t* forwardEnd = in.BeginBlock();
    out.mFlagIndex.resize(in.Count(12));
    for (auto& [name, index] : out.mFlagIndex)
    {
        name = in.U64();
        index = static_cast<int32_t>(in.U32());
    }
    in.EndBlock(forwardEnd);
    const uint8_t* reverseEnd = in.BeginBlock();
    out.mFlagIndexReverse.resize(in.Count(12));
    for (auto& [index, name] : out.mFlagIndexReverse)
    {
        index = static_cast<int32_t>(in.U32());
        name = in.U64();
    }
    in.EndBlock(reverseEnd);
    in.EndBlock(registryEnd);
    out.mFlags = in.U32();
    out.mProjectID = in.U32();
    const uint8_t* rangesEnd = in.BeginBlock();
    out.mExpandedRanges.resize(in.Count(8));
    for (auto& [project, database] : out.mExpandedRanges)
    {
        project = in.U32();
        database = static_cast<int32_t>(in.U32());
    }
    in.EndBlock(rangesEnd);
    return in.Ok();
}

// --- The data -------------------------------------------------------------------------------------

constexpr uint32_t kLandbProject = 3;
constexpr int32_t kLandbDatabase = 17;

LandbBytes WriteLandb(LanguageDB& db)
{
    return WriteObjectStreamBytes<LandbBytes>("bench.landb", db);
}

struct LandbReadFixture
{
    LandbBytes mBytes;
    std::vector<MetaBytesClass> mKnownClasses;
    size_t mLines = 0;

    LandbReadFixture()
    {
        StartUpToChore();
        LanguageDB db;
        db.miUniqueID = kLandbDatabase;
        db.mProjectID = kLandbProject;
        db.mRegistry.mFlagIndexMap[Symbol("censored")] = 1;
        db.mRegistry.mFlagIndexMapReverse[1] = Symbol("censored");
        db.mExpandedIDRanges.Push(ProjectDatabaseIDPair{kLandbProject, kLandbDatabase + 1});
        mLines = BenchSize(4000);
        for (uint32_t local = 1; local <= mLines; ++local)
        {
            const uint32_t id = MakeLanguageResID(kLandbProject, static_cast<uint32_t>(kLandbDatabase), local);
            LanguageRes& line = db.mLanguageResources[static_cast<ulong32>(id)];
            line.mID = id;
            line.mResName = Symbol(String::Format("line_%u.lang", id));
            if (local % 10 == 0)
                line.mIDAlias = id - 1;
            if (local % 7 == 0)
                line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol(String::Format("take_%u.wav", local)));
            LanguageResLocal* english = line.mLocalData.AddDefault();
            english->mPrefix = "NARRATOR";
            english->mText = String::Format("Line %u of the bench: the guard waves the cart through the gate.", local);
            if (local % 2 == 0)
            {
                LanguageResLocal* french = line.mLocalData.AddDefault();
                french->mText = String::Format("Ligne %u : le garde fait signe a la charrette de passer.", local);
                french->mLocalInfo.mFlags = Flags(1);
            }
            line.mLengthOverride = local % 5 == 0 ? 2.5f : 0.0f;
            line.mRecordingStatus.mVal = static_cast<int32_t>(local % 4);
            line.mFlags = Flags(local % 3 == 0 ? 0x8u : 0u);
        }
        db.GetNextUniqueID(true);
        mBytes = WriteLandb(db);
        mKnownClasses = StreamClasses(mBytes.data(), mBytes.size());
    }

    // Both readers give the same lines, ids, names and texts.
    bool ReadersAgree() const
    {
        PlainLandb plain;
        if (!ParseLandb(mBytes, mKnownClasses, plain) || plain.mLines.size() != mLines)
            return false;
        LanguageDB db;
        if (!ReadWithEngine(db) || db.mLanguageResources.size() != mLines)
            return false;
        for (auto& [id, line] : db.mLanguageResources)
        {
            const auto it = plain.mLines.find(static_cast<uint32_t>(id));
            if (it == plain.mLines.end() || it->second.mResName != line.mResName.GetCRC() ||
                it->second.mIDAlias != line.mIDAlias ||
                it->second.mLocalData.size() != static_cast<size_t>(line.mLocalData.GetSize()) ||
                it->second.mLocalData[0].mText != line.mLocalData[0].mText.c_str() ||
                it->second.mRecordingStatus != line.mRecordingStatus.mVal)
                return false;
        }
        return plain.mProjectID == db.mProjectID && plain.mID == db.miUniqueID &&
               plain.mExpandedRanges.size() == static_cast<size_t>(db.mExpandedIDRanges.GetSize());
    }

    bool ReadWithEngine(LanguageDB& db) const
    {
        Ptr<DataStream> source =
            CreateBufferStream(ResourceAddress(Symbol("bench.landb"), ResourceAddress::eScheme_Memory),
                               const_cast<uint8_t*>(mBytes.data()), mBytes.size());
        MetaStream stream;
        if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
            return false;
        return MetaSerializeObject(&stream, &db, GetMetaClassDescription<LanguageDB>()) == eMetaOp_Succeed;
    }
};

LandbReadFixture& ReadFixture()
{
    static LandbReadFixture sFixture;
    return sFixture;
}

// One whole read per call, the result destroyed before it returns, kept out of line so that an
// instruction profile (callgrind) gives each side's cost per read apart from the agreement check.
[[gnu::noinline]] bool ReadOnceWithEngine(const LandbReadFixture& fixture)
{
    // Read into a fresh database, which joins the loaded list and leaves it when destroyed.
    LanguageDB db;
    const bool ok = fixture.ReadWithEngine(db);
    benchmark::DoNotOptimize(db.mLanguageResources.size());
    return ok;
}

[[gnu::noinline]] bool ReadOnceByHand(const LandbReadFixture& fixture)
{
    PlainLandb plain;
    const bool ok = ParseLandb(fixture.mBytes, fixture.mKnownClasses, plain);
    benchmark::DoNotOptimize(plain.mLines.size());
    return ok;
}

void BM_LanguageReadLandb_Engine(benchmark::State& state)
{
    const LandbReadFixture& fixture = ReadFixture();
    if (!fixture.ReadersAgree())
    {
        state.SkipWithError("the two readers disagree");
        return;
    }
    for (auto _ : state)
    {
        if (!ReadOnceWithEngine(fixture))
        {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}

void BM_LanguageReadLandb_HandWritten(benchmark::State& state)
{
    const LandbReadFixture& fixture = ReadFixture();
    for (auto _ : state)
    {
        if (!ReadOnceByHand(fixture))
        {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}

// The floor under the engine's read: building the same database (lines in the map by id, their
// texts, names, handles resolved by name and the registry) from values parsed beforehand, and
// listing it as loaded as a read does, with no bytes read at all.
void BuildLandbLocal(const PlainLocal& from, LanguageResLocal& to)
{
    to.mPrefix = String(from.mPrefix.c_str());
    to.mText = String(from.mText.c_str());
    to.mLocalInfo.mFlags = Flags(from.mLocalInfo);
}

void BM_LanguageReadLandb_BuildOnlyFloor(benchmark::State& state)
{
    const LandbReadFixture& fixture = ReadFixture();
    PlainLandb plain;
    if (!ParseLandb(fixture.mBytes, fixture.mKnownClasses, plain))
    {
        state.SkipWithError("the parse failed");
        return;
    }
    for (auto _ : state)
    {
        LanguageDB db;
        db.miUniqueID = plain.mID;
        db.miNextUniqueID = plain.mNextID;
        for (const auto& [id, from] : plain.mLines)
        {
            LanguageRes& line = db.mLanguageResources[static_cast<ulong32>(id)];
            line.mResName = Symbol(from.mResName);
            line.mID = from.mID;
            line.mIDAlias = from.mIDAlias;
            if (from.mAnimation != 0)
                line.mhAnimation = Handle<Animation>::HandleFromName(Symbol(from.mAnimation));
            if (from.mVoice != 0)
                line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol(from.mVoice));
            for (const PlainLocal& local : from.mLocalData)
                BuildLandbLocal(local, *line.mLocalData.AddDefault());
            line.mLengthOverride = from.mLengthOverride;
            BuildLandbLocal(from.mResolved, line.mResolvedLocalData);
            line.mRecordingStatus.mVal = from.mRecordingStatus;
            line.mFlags = Flags(from.mFlags);
        }
        for (const auto& [name, index] : plain.mFlagIndex)
            db.mRegistry.mFlagIndexMap[Symbol(name)] = index;
        for (const auto& [index, name] : plain.mFlagIndexReverse)
            db.mRegistry.mFlagIndexMapReverse[index] = Symbol(name);
        db.mFlags = Flags(plain.mFlags);
        db.mProjectID = plain.mProjectID;
        for (const auto& [project, database] : plain.mExpandedRanges)
            db.mExpandedIDRanges.Push(ProjectDatabaseIDPair{project, database});
        db.AddToLoadedList();
        if (!db.mbLocalizeInfoCached)
            db.GetLanguageSelector();
        benchmark::DoNotOptimize(db.mLanguageResources.size());
    }
}
} // namespace

BENCHMARK(BM_LanguageReadLandb_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageReadLandb_HandWritten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageReadLandb_BuildOnlyFloor)->Unit(benchmark::kMicrosecond);
