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

// A cursor over the default section: a read past the section's end fails the whole read, and a
// block's end is kept inside the section.
class LandbCursor
{
public:
    LandbCursor(const uint8_t* begin, const uint8_t* end) : mBegin(begin), mPos(begin), mEnd(end) {}

    bool Ok() const { return mbOk; }
    size_t Left() const { return mbOk ? static_cast<size_t>(mEnd - mPos) : 0; }

    uint32_t U32()
    {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        Raw(&v, 8);
        return v;
    }
    float F32()
    {
        float v = 0.0f;
        Raw(&v, 4);
        return v;
    }
    void Text(std::string& out)
    {
        const uint32_t size = U32();
        if (size > Left())
        {
            mbOk = false;
            return;
        }
        out.assign(reinterpret_cast<const char*>(mPos), size);
        mPos += size;
    }
    // Element counts are bounded by the bytes left (each element takes at least minBytes).
    uint32_t Count(size_t minBytes)
    {
        const uint32_t count = U32();
        if (count > Left() / minBytes)
            mbOk = false;
        return mbOk ? count : 0;
    }

    const uint8_t* BeginBlock()
    {
        const uint8_t* start = mPos;
        uint32_t size = U32();
        if (size < 4)
            size = 4;
        return static_cast<size_t>(mEnd - start) < size ? mEnd : start + size;
    }
    void EndBlock(const uint8_t* end)
    {
        if (mbOk)
            mPos = end;
    }

private:
    void Raw(void* out, size_t size)
    {
        if (Left() < size)
        {
            mbOk = false;
            return;
        }
        std::memcpy(out, mPos, size);
        mPos += size;
    }

    const uint8_t* mBegin;
    const uint8_t* mPos;
    const uint8_t* mEnd;
    bool mbOk = true;
};

void ParseBlockedText(LandbCursor& in, std::string& out)
{
    const uint8_t* end = in.BeginBlock();
    in.Text(out);
    in.EndBlock(end);
}

uint32_t ParseBlockedU32(LandbCursor& in)
{
    const uint8_t* end = in.BeginBlock();
    const uint32_t v = in.U32();
    in.EndBlock(end);
    return v;
}

uint64_t ParseBlockedU64(LandbCursor& in)
{
    const uint8_t* end = in.BeginBlock();
    const uint64_t v = in.U64();
    in.EndBlock(end);
    return v;
}

void ParseLocal(LandbCursor& in, PlainLocal& out)
{
    ParseBlockedText(in, out.mPrefix);
    ParseBlockedText(in, out.mText);
    out.mLocalInfo = ParseBlockedU32(in);
}

void ParseLine(LandbCursor& in, PlainLine& out)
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

// The class table the reader knows: (type, version) pairs of the stream's header.
struct LandbClass
{
    uint64_t mType;
    uint32_t mVersion;
};

bool ParseLandb(const LandbBytes& bytes, const std::vector<LandbClass>& known, PlainLandb& out)
{
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "6VSM", 4) != 0)
        return false;
    uint32_t header[4];
    std::memcpy(header, bytes.data() + 4, sizeof(header));
    const uint64_t defaultSize = header[0] & 0x7FFFFFFF;
    const uint64_t classes = header[3];
    const uint64_t tableEnd = 20 + 12 * classes;
    if (classes > (bytes.size() - 20) / 12 || tableEnd + defaultSize + header[1] > bytes.size())
        return false;
    for (uint64_t i = 0; i < classes; ++i)
    {
        LandbClass entry{};
        std::memcpy(&entry.mType, bytes.data() + 20 + 12 * i, 8);
        std::memcpy(&entry.mVersion, bytes.data() + 28 + 12 * i, 4);
        bool matched = false;
        for (const LandbClass& k : known)
            matched = matched || (k.mType == entry.mType && k.mVersion == entry.mVersion);
        if (!matched)
            return false;
    }
    const uint8_t* section = bytes.data() + tableEnd;
    LandbCursor in(section, section + defaultSize);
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
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("bench.landb"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &db, GetMetaClassDescription<LanguageDB>());
    stream.Close();
    return ReadWholeStream<LandbBytes>(target);
}

struct LandbReadFixture
{
    LandbBytes mBytes;
    std::vector<LandbClass> mKnownClasses;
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
        uint32_t classes = 0;
        std::memcpy(&classes, mBytes.data() + 16, 4);
        for (uint32_t i = 0; i < classes; ++i)
        {
            LandbClass entry{};
            std::memcpy(&entry.mType, mBytes.data() + 20 + 12 * i, 8);
            std::memcpy(&entry.mVersion, mBytes.data() + 28 + 12 * i, 4);
            mKnownClasses.push_back(entry);
        }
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
        // Read into a fresh database, which joins the loaded list and leaves it when destroyed.
        LanguageDB db;
        if (!fixture.ReadWithEngine(db))
        {
            state.SkipWithError("the read failed");
            break;
        }
        benchmark::DoNotOptimize(db.mLanguageResources.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}

void BM_LanguageReadLandb_HandWritten(benchmark::State& state)
{
    const LandbReadFixture& fixture = ReadFixture();
    for (auto _ : state)
    {
        PlainLandb plain;
        if (!ParseLandb(fixture.mBytes, fixture.mKnownClasses, plain))
        {
            state.SkipWithError("the read failed");
            break;
        }
        benchmark::DoNotOptimize(plain.mLines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}
} // namespace

BENCHMARK(BM_LanguageReadLandb_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageReadLandb_HandWritten)->Unit(benchmark::kMicrosecond);
