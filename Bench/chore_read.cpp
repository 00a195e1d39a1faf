// Reading a 300-resource chore through the meta stream beside a hand-written parser of the same
// bytes into plain structs, with the same checks: the stream's magic, section sizes within the
// file, the class table against the classes the reader knows, block sizes kept inside their
// section, and resource, agent and element counts bounded by the bytes left. Property sets and
// rules (empty here) are parsed as far as their counts; the plain side keeps a rule as its block.
// Both sides start from the bytes in memory and end with every resource and agent built.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "MetaBytesCursor.h"
#include "animation/Animation.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStartUp.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
using ChoreBytes = std::vector<uint8_t>;

// --- The hand-written side ------------------------------------------------------------------------

struct PlainChoreBlock
{
    float mStart = 0.0f;
    float mEnd = 0.0f;
    bool mLooping = false;
    float mScale = 1.0f;
};

struct PlainChoreResource
{
    int32_t mVersion = 0;
    uint64_t mResName = 0;
    float mResLength = 0.0f;
    int32_t mPriority = 0;
    uint32_t mFlags = 0;
    std::string mResourceGroup;
    uint64_t mObjectName = 0;
    uint64_t mObjectType = 0;
    float mControlLength = 0.0f;
    int32_t mControlValues = 0;
    std::vector<PlainChoreBlock> mBlocks;
    bool mBools[8] = {};
    int32_t mStatus = 0;
};

struct PlainChoreAgent
{
    std::string mName;
    uint32_t mFlags = 0;
    std::vector<int32_t> mResources;
    bool mDoAttach = false;
    std::string mAttachTo;
    std::string mAttachToNode;
    float mAttach[7] = {};
    bool mPreserve = true;
    bool mLeaveAttached = false;
    std::string mActor;
    const uint8_t* mRule = nullptr;
};

struct PlainChore
{
    std::string mName;
    uint32_t mFlags = 0;
    float mLength = 0.0f;
    std::string mSceneFile;
    int32_t mRenderDelay = 0;
    uint32_t mLocalization = 0;
    bool mHasDependencies = false;
    bool mToolProps = false;
    std::vector<PlainChoreResource> mResources;
    std::vector<PlainChoreAgent> mAgents;
};

// The least one stored resource and agent take (their fixed fields and empty blocks).
constexpr size_t kPlainResourceBytes = 16;
constexpr size_t kPlainAgentBytes = 12;

void ParseChoreText(MetaBytesCursor& in, std::string& out)
{
    const uint8_t* end = in.BeginBlock();
    in.Text(out);
    in.EndBlock(end);
}

// A property set: its version and flags, then its parents and keys (none in this chore).
void ParseChorePropertySet(MetaBytesCursor& in)
{
    const uint8_t* end = in.BeginBlock();
    in.U32();
    in.U32();
    const uint8_t* keysEnd = in.BeginBlock();
    in.Count(8);
    in.Count(8);
    in.EndBlock(keysEnd);
    in.EndBlock(end);
}

void ParseChoreResource(MetaBytesCursor& in, PlainChoreResource& out)
{
    out.mVersion = static_cast<int32_t>(in.U32());
    out.mResName = in.U64();
    out.mResLength = in.F32();
    out.mPriority = static_cast<int32_t>(in.U32());
    out.mFlags = in.U32();
    ParseChoreText(in, out.mResourceGroup);
    const uint8_t* handleEnd = in.BeginBlock();
    out.mObjectName = in.U64();
    if (out.mObjectName != 0)
        out.mObjectType = in.U64();
    in.EndBlock(handleEnd);
    const uint8_t* animationEnd = in.BeginBlock();
    in.U32();
    in.U32();
    in.U64();
    out.mControlLength = in.F32();
    in.F32();
    in.Bool();
    const uint8_t* valuesEnd = in.BeginBlock();
    out.mControlValues = static_cast<int32_t>(in.U32());
    in.EndBlock(valuesEnd);
    in.EndBlock(animationEnd);
    const uint8_t* blocksEnd = in.BeginBlock();
    out.mBlocks.resize(in.Count(13));
    for (PlainChoreBlock& block : out.mBlocks)
    {
        block.mStart = in.F32();
        block.mEnd = in.F32();
        block.mLooping = in.Bool();
        block.mScale = in.F32();
    }
    in.EndBlock(blocksEnd);
    for (bool& flag : out.mBools)
        flag = in.Bool();
    ParseChorePropertySet(in);
    const uint8_t* groupsEnd = in.BeginBlock();
    in.Count(8);
    in.EndBlock(groupsEnd);
    const uint8_t* statusEnd = in.BeginBlock();
    out.mStatus = static_cast<int32_t>(in.U32());
    in.EndBlock(statusEnd);
}

void ParseChoreAgent(MetaBytesCursor& in, PlainChoreAgent& out)
{
    ParseChoreText(in, out.mName);
    out.mFlags = in.U32();
    const uint8_t* resourcesEnd = in.BeginBlock();
    out.mResources.resize(in.Count(4));
    for (int32_t& index : out.mResources)
        index = static_cast<int32_t>(in.U32());
    in.EndBlock(resourcesEnd);
    const uint8_t* attachmentEnd = in.BeginBlock();
    out.mDoAttach = in.Bool();
    ParseChoreText(in, out.mAttachTo);
    ParseChoreText(in, out.mAttachToNode);
    for (float& component : out.mAttach)
        component = in.F32();
    out.mPreserve = in.Bool();
    out.mLeaveAttached = in.Bool();
    in.EndBlock(attachmentEnd);
    const uint8_t* bindingEnd = in.BeginBlock();
    ParseChoreText(in, out.mActor);
    in.EndBlock(bindingEnd);
    out.mRule = in.BeginBlock();
    in.EndBlock(out.mRule);
}

bool ParseChore(const ChoreBytes& bytes, const std::vector<MetaBytesClass>& known, PlainChore& out)
{
    const uint8_t* section = nullptr;
    const uint8_t* sectionEnd = nullptr;
    if (!OpenDefaultSection(bytes.data(), bytes.size(), known, section, sectionEnd))
        return false;
    MetaBytesCursor in(section, sectionEnd);
    ParseChoreText(in, out.mName);
    out.mFlags = in.U32();
    out.mLength = in.F32();
    const uint32_t resources = in.U32();
    const uint32_t agents = in.U32();
    ParseChorePropertySet(in);
    ParseChoreText(in, out.mSceneFile);
    out.mRenderDelay = static_cast<int32_t>(in.U32());
    const uint8_t* localizationEnd = in.BeginBlock();
    out.mLocalization = in.U32();
    in.EndBlock(localizationEnd);
    const uint8_t* dependenciesEnd = in.BeginBlock();
    out.mHasDependencies = in.Bool();
    in.EndBlock(dependenciesEnd);
    out.mToolProps = in.Bool();
    const uint8_t* pathsEnd = in.BeginBlock();
    in.Count(8);
    in.EndBlock(pathsEnd);
    if (!in.Ok() || resources > in.Left() / kPlainResourceBytes)
        return false;
    out.mResources.resize(resources);
    for (PlainChoreResource& resource : out.mResources)
        ParseChoreResource(in, resource);
    if (!in.Ok() || agents > in.Left() / kPlainAgentBytes)
        return false;
    out.mAgents.resize(agents);
    for (PlainChoreAgent& agent : out.mAgents)
        ParseChoreAgent(in, agent);
    return in.Ok();
}

// --- The data -------------------------------------------------------------------------------------

struct ChoreReadFixture
{
    ChoreBytes mBytes;
    std::vector<MetaBytesClass> mKnownClasses;
    int32_t mResources = 0;

    ChoreReadFixture()
    {
        StartUpToChore();
        Chore chore;
        chore.mName = "bench.chore";
        mResources = static_cast<int32_t>(BenchSize(300));
        const char* agents[] = {"Hero", "Sidekick", "Guard", "Narrator"};
        for (const char* agent : agents)
            chore.AddAgent(agent);
        for (int32_t i = 0; i < mResources; ++i)
        {
            const String name = String::Format("clip_%d.anm", i);
            const int32_t index =
                chore.AddResource(Symbol(name), GetMetaClassDescription<Animation>(), 0, HandleBase());
            ChoreResource* resource = chore.GetResource(index);
            // The writer stores the control values a new resource is given, and the hand-written
            // side builds no values: leave none, so that both sides read an empty value block.
            resource->mControlAnimation.ReleaseValues();
            resource->mPriority = 1 + i % 3;
            ChoreResource::Block block;
            block.mStartTime = 0.1f * static_cast<float>(i);
            block.mEndTime = block.mStartTime + 1.5f;
            resource->mBlocks.Push(block);
            chore.GetAgent(i % 4)->AddResource(index);
        }
        chore.SetLength(0.0f);
        mBytes = WriteObjectStreamBytes<ChoreBytes>("bench.chore", chore);
        mKnownClasses = StreamClasses(mBytes.data(), mBytes.size());
    }

    bool ReadWithEngine(Chore& chore) const
    {
        Ptr<DataStream> source =
            CreateBufferStream(ResourceAddress(Symbol("bench.chore"), ResourceAddress::eScheme_Memory),
                               const_cast<uint8_t*>(mBytes.data()), mBytes.size());
        MetaStream stream;
        if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
            return false;
        return MetaSerializeObject(&stream, &chore, GetMetaClassDescription<Chore>()) == eMetaOp_Succeed;
    }

    // Both readers give the same resources, blocks and agent index lists.
    bool ReadersAgree() const
    {
        PlainChore plain;
        Chore chore;
        if (!ParseChore(mBytes, mKnownClasses, plain) || !ReadWithEngine(chore) ||
            plain.mResources.size() != static_cast<size_t>(chore.GetNumResources()) ||
            plain.mAgents.size() != static_cast<size_t>(chore.GetNumAgents()) || plain.mLength != chore.mLength)
            return false;
        for (int32_t i = 0; i < chore.GetNumResources(); ++i)
        {
            const ChoreResource& resource = *chore.GetResource(i);
            const PlainChoreResource& other = plain.mResources[static_cast<size_t>(i)];
            if (other.mResName != resource.mResName.GetCRC() || other.mPriority != resource.mPriority ||
                other.mBlocks.size() != 1 || other.mBlocks[0].mEnd != resource.mBlocks[0].mEndTime ||
                other.mObjectName != resource.mhObject.GetObjectName().GetCRC() || !other.mBools[2])
                return false;
        }
        for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
        {
            const ChoreAgent& agent = *chore.GetAgent(a);
            const PlainChoreAgent& other = plain.mAgents[static_cast<size_t>(a)];
            if (other.mName != agent.mAgentName.c_str() ||
                other.mResources.size() != static_cast<size_t>(agent.GetNumResources()) || other.mRule == nullptr)
                return false;
        }
        return true;
    }
};

ChoreReadFixture& ChoreFixture()
{
    static ChoreReadFixture sFixture;
    return sFixture;
}

// One whole read per call, the result destroyed before it returns, kept out of line so that an
// instruction profile (callgrind) gives each side's cost per read apart from the agreement check.
[[gnu::noinline]] bool ReadChoreOnceWithEngine(const ChoreReadFixture& fixture)
{
    Chore chore;
    const bool ok = fixture.ReadWithEngine(chore);
    benchmark::DoNotOptimize(chore.GetNumResources());
    return ok;
}

[[gnu::noinline]] bool ReadChoreOnceByHand(const ChoreReadFixture& fixture)
{
    PlainChore plain;
    const bool ok = ParseChore(fixture.mBytes, fixture.mKnownClasses, plain);
    benchmark::DoNotOptimize(plain.mResources.size());
    return ok;
}

void BM_ChoreRead300_Engine(benchmark::State& state)
{
    const ChoreReadFixture& fixture = ChoreFixture();
    if (!fixture.ReadersAgree())
    {
        state.SkipWithError("the two readers disagree");
        return;
    }
    for (auto _ : state)
    {
        if (!ReadChoreOnceWithEngine(fixture))
        {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}

void BM_ChoreRead300_HandWritten(benchmark::State& state)
{
    const ChoreReadFixture& fixture = ChoreFixture();
    for (auto _ : state)
    {
        if (!ReadChoreOnceByHand(fixture))
        {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.mBytes.size()));
}
// One build of the floor below, out of line for the same reason as the reads above.
[[gnu::noinline]] void BuildChoreOnce(const std::vector<Symbol>& names, MetaClassDescription* animationType)
{
    Chore chore;
    for (const Symbol& name : names)
    {
        auto* resource = new ChoreResource();
        resource->mpChore = &chore;
        resource->mResName = name;
        resource->mhObject.SetObject(ResourceAddress(name), animationType);
        chore.mResources.Push(Ptr<ChoreResource>(resource));
    }
    for (int32_t a = 0; a < 4; ++a)
    {
        auto* agent = new ChoreAgent();
        agent->mpChore = &chore;
        chore.mAgents.Push(Ptr<ChoreAgent>(agent));
    }
    benchmark::DoNotOptimize(chore.GetNumResources());
}

// The floor under the engine's read: building the same resources and agents and resolving each
// resource's handle by name and type in the record table, with no bytes read at all.
void BM_ChoreRead300_BuildOnlyFloor(benchmark::State& state)
{
    const ChoreReadFixture& fixture = ChoreFixture();
    std::vector<Symbol> names;
    for (int32_t i = 0; i < fixture.mResources; ++i)
        names.push_back(Symbol(String::Format("clip_%d.anm", i)));
    MetaClassDescription* animationType = GetMetaClassDescription<Animation>();
    for (auto _ : state)
        BuildChoreOnce(names, animationType);
}
} // namespace

BENCHMARK(BM_ChoreRead300_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChoreRead300_HandWritten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChoreRead300_BuildOnlyFloor)->Unit(benchmark::kMicrosecond);
