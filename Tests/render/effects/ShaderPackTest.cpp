// Shader packs read into the effect cache: the header checks and their messages, malformed tables
// refused whole, which program wins between packs and inside one, records skipped at the right
// length, and shaders shared inside a pack only.

#include "EffectCacheFixture.h"

#include "core/diag/Diagnostics.h"
#include "core/hashing/CRC.h"
#include "render/effects/EffectStartUp.h"
#include "resources/framer/ResourceFramer.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

#include <filesystem>
#include <fstream>

#include <cstring>
#include <string>
#include <vector>

namespace shader_pack_test
{
using ShaderPackWriter::Pack;
using ShaderPackWriter::Program;

// "Mesh" at High with no features: the name its set is keyed by.
constexpr const char* kMeshHighName = "Mesh_QHI_V1";

class ShaderPackTest : public EffectCacheFixture
{
protected:
    static Pack MeshPack()
    {
        Pack pack;
        pack.shaders = {VertexShader(0x5), PixelShader(0x100)};
        pack.programs = {GraphicsProgram(0, 0, 0, 1)};
        return pack;
    }
    static std::string Joined(const ConsoleCapture& console)
    {
        std::string text;
        for (const ConsoleCapture::Line& line : console.Lines())
            text += line.text;
        return text;
    }
    static QXEffectProgram* Find(int32_t type, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                 int32_t quality, uint64_t materialKey = 0)
    {
        QXEffectVariantSet* set = QXEffectCache::LookupVariantSet(type, staticSet, materialKey, quality);
        return set != nullptr ? Cache().FindProgramInSet(set, dynamicSet, false) : nullptr;
    }
};

TEST_F(ShaderPackTest, VersionsByPlatform)
{
    const struct
    {
        int32_t platform;
        uint32_t version;
    } rows[] = {{2, 117}, {6, 117}, {4, 116}, {12, 116}, {7, 133}, {8, 132}, {11, 120}, {0, 115}, {3, 115}, {99, 115}};
    for (const auto& row : rows)
        EXPECT_EQ(GetShaderPackVersion(row.platform), row.version) << row.platform;
}

TEST_F(ShaderPackTest, MeshAtHighIsRegisteredReleasedUnderItsVariantName)
{
    ASSERT_TRUE(Load(MeshPack()));
    EXPECT_EQ(Cache().GetSetCount(), 1);
    EXPECT_EQ(QXEffectCache::HashVariantKey(0, {0, 0, 0}), CRC64(0, kMeshHighName, std::strlen(kMeshHighName)));
    QXEffectVariantSet* set = QXEffectCache::LookupVariantSet(0, 0, 0, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mBucketCount, 37);
    EXPECT_EQ(StateCount(eEffectProgramState_Released), 1);
    QXEffectProgram* program = Cache().FindProgramInSet(set, 0, false);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->mState, eEffectProgramState_Released);
    ASSERT_EQ(program->mPassCount, 1);
    const QXEffectPass& pass = program->mpPasses[0];
    ASSERT_NE(pass.mpShaders[0], nullptr);
    ASSERT_NE(pass.mpShaders[1], nullptr);
    EXPECT_EQ(pass.mpShaders[2], nullptr);
    // Masks are the OR of the shaders' masks, per pass and per program.
    EXPECT_EQ(pass.mParameterMask.mWords[0], 0x5u);
    EXPECT_EQ(pass.mParameterMask.mWords[1], 0x100u);
    EXPECT_EQ(program->mParameterMask.mWords[0], 0x5u);
    EXPECT_EQ(program->mParameterMask.mWords[1], 0x100u);
    // Nothing is made on the device while loading.
    EXPECT_EQ(pass.mpShaders[0]->mpPlatformShader, nullptr);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 0u);
}

TEST_F(ShaderPackTest, HeaderFaultsAreRefusedWithTheirMessagesAndRegisterNothing)
{
    const struct
    {
        const char* name;
        uint32_t magic;
        uint32_t version;
        const char* message;
    } rows[] = {
        {"magic 0", 0, 117, "Shader magic mismatch, found 0 expected -2075135032"},
        {"version 116", ShaderPackWriter::kMagic, 116, "Shader pack version mismatch, found 116 expected 117"},
    };
    for (const auto& row : rows)
    {
        Pack pack = MeshPack();
        pack.magic = row.magic;
        pack.version = row.version;
        ConsoleCapture console;
        EXPECT_FALSE(Load(pack)) << row.name;
        // Kept as the messages have always been: no line end, so the line is still open here and the
        // next text completes it.
        EXPECT_TRUE(console.Lines().empty()) << row.name;
        EngineLog(LogLevel::Ordinary, nullptr, "|\n");
        EXPECT_EQ(Joined(console), std::string(row.message) + "|") << row.name;
        EXPECT_EQ(Cache().GetSetCount(), 0) << row.name;
        EXPECT_EQ(StateCount(eEffectProgramState_Released), 0) << row.name;
    }
}

TEST_F(ShaderPackTest, MalformedTablesAreRefusedWholeAndEarlierPacksStay)
{
    ASSERT_TRUE(Load(MeshPack()));
    struct Row
    {
        const char* name;
        void (*damage)(Pack&);
    };
    const Row rows[] = {
        {"tables end below the header", [](Pack& p) { p.tablesEndOverride = 12; }},
        {"tables end past the stream", [](Pack& p) { p.tablesEndOverride = 100000; }},
        {"a record past the tables", [](Pack& p) { p.programs[1].passCountOverride = 3; }},
        {"256 passes", [](Pack& p) { p.programs[1].passCountOverride = 256; }},
        {"256 overrides", [](Pack& p) { p.programs[1].overrideCountOverride = 256; }},
        {"effect type 141", [](Pack& p) { p.programs[1].effectType = 141; }},
        {"effect type -1", [](Pack& p) { p.programs[1].effectType = -1; }},
        {"quality 4", [](Pack& p) { p.programs[1].quality = 4; }},
        {"quality -1", [](Pack& p) { p.programs[1].quality = -1; }},
        {"override slot 79",
         [](Pack& p) {
             p.programs[1].overrides = {{79, 0, 0}};
         }},
    };
    for (const Row& row : rows)
    {
        Pack pack;
        pack.shaders = {VertexShader()};
        pack.programs = {GraphicsProgram(1, 0, 0, -1), GraphicsProgram(2, 0, 0, -1)};
        row.damage(pack);
        ConsoleCapture console;
        EXPECT_FALSE(Load(pack)) << row.name;
        EXPECT_FALSE(console.Lines().empty()) << row.name;
        // Not even the sound first record of the damaged pack is registered.
        EXPECT_EQ(Find(1, 0, 0, 0), nullptr) << row.name;
        EXPECT_EQ(StateCount(eEffectProgramState_Released), 1) << row.name;
        EXPECT_EQ(Cache().GetShaderList().mCount, 2) << row.name;
    }
    // An override slot of 78 is the last texture parameter: accepted.
    Pack pack;
    pack.shaders = {VertexShader()};
    pack.programs = {GraphicsProgram(1, 0, 0, -1)};
    pack.programs[0].overrides = {{78, 0x12, 0x34}};
    ASSERT_TRUE(Load(pack));
    QXEffectProgram* program = Find(1, 0, 0, 0);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->mSamplerOverrideCount, 1);
    EXPECT_EQ(program->mpSamplerOverrides[0].mTextureSlot, 78u);
    EXPECT_EQ(program->mpSamplerOverrides[0].mSamplerState, 0x12u);
    EXPECT_EQ(program->mpSamplerOverrides[0].mMask, 0x34u);
}

TEST_F(ShaderPackTest, AnEarlierPacksProgramWinsAndTheLaterRecordWinsInsideOnePack)
{
    Pack first;
    first.shaders = {VertexShader(0x1)};
    first.programs = {GraphicsProgram(0, 0, 0, -1)};
    ASSERT_TRUE(Load(first));

    // The second pack repeats the program twice (different masks tell the records apart) and adds a
    // new one after them, read at the right offset although the duplicates were skipped.
    Pack second;
    second.shaders = {VertexShader(0x2), VertexShader(0x4)};
    Program overridden = GraphicsProgram(0, 0, 0, -1);
    overridden.overrides = {{3, 1, 1}, {4, 1, 1}};
    second.programs = {overridden, GraphicsProgram(0, 0, 1, -1), GraphicsProgram(1, 0, 1, -1)};
    ASSERT_TRUE(Load(second));
    QXEffectProgram* kept = Find(0, 0, 0, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mParameterMask.mWords[0], 0x1u);
    QXEffectProgram* added = Find(1, 0, 0, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mParameterMask.mWords[0], 0x4u);

    Pack twice;
    twice.shaders = {VertexShader(0x8), VertexShader(0x10)};
    twice.programs = {GraphicsProgram(2, 0, 0, -1), GraphicsProgram(2, 0, 1, -1)};
    ASSERT_TRUE(Load(twice));
    QXEffectProgram* later = Find(2, 0, 0, 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->mParameterMask.mWords[0], 0x10u);
    EXPECT_EQ(StateCount(eEffectProgramState_Released), 4);
}

TEST_F(ShaderPackTest, EveryRecordOfALargePackKeepsItsOwnOverridesPassesAndSet)
{
    // Enough records for the loader to register them over several holds of the cache's locks; each
    // record a set of its own (its material key), with overrides and passes told apart by index.
    constexpr uint32_t kPrograms = 300;
    Pack pack;
    pack.shaders = {VertexShader(0x1), VertexShader(0x2), PixelShader(0x4)};
    for (uint32_t i = 0; i < kPrograms; ++i)
    {
        Program program = GraphicsProgram(0, 0, static_cast<int32_t>(i % 2), 2);
        program.materialKey = 1000 + i;
        for (uint32_t k = 0; k <= i % 3; ++k)
            program.overrides.push_back({k + 1, i, i * 7 + k});
        ShaderPackWriter::Pass second = program.passes[0];
        second.stateValue[0] = i;
        second.stateMask[2] = ~i;
        program.passes.push_back(second);
        pack.programs.push_back(program);
    }
    ASSERT_TRUE(Load(pack));
    EXPECT_EQ(Cache().GetSetCount(), static_cast<int32_t>(kPrograms));
    EXPECT_EQ(StateCount(eEffectProgramState_Released), static_cast<int32_t>(kPrograms));
    for (uint32_t i = 0; i < kPrograms; ++i)
    {
        QXEffectProgram* program = Find(0, 0, 0, 0, 1000 + i);
        ASSERT_NE(program, nullptr) << i;
        EXPECT_EQ(program->mpSet->mMaterialKey, 1000 + i);
        ASSERT_EQ(program->mSamplerOverrideCount, i % 3 + 1) << i;
        for (uint32_t k = 0; k <= i % 3; ++k)
        {
            EXPECT_EQ(program->mpSamplerOverrides[k].mTextureSlot, k + 1) << i;
            EXPECT_EQ(program->mpSamplerOverrides[k].mSamplerState, i) << i;
            EXPECT_EQ(program->mpSamplerOverrides[k].mMask, i * 7 + k) << i;
        }
        ASSERT_EQ(program->mPassCount, 2) << i;
        EXPECT_EQ(program->mpPasses[0].mRenderStateValue[0], 0u) << i;
        EXPECT_EQ(program->mpPasses[1].mRenderStateValue[0], i) << i;
        EXPECT_EQ(program->mpPasses[1].mRenderStateMask[2], ~i) << i;
        const uint32_t vertexMask = i % 2 == 0 ? 0x1u : 0x2u;
        EXPECT_EQ(program->mpPasses[1].mParameterMask.mWords[0], vertexMask) << i;
        EXPECT_EQ(program->mParameterMask.mWords[1], 0x4u) << i;
    }
    // Loaded again, every record finds its program already there: nothing new is made.
    ASSERT_TRUE(Load(pack));
    EXPECT_EQ(Cache().GetSetCount(), static_cast<int32_t>(kPrograms));
    EXPECT_EQ(StateCount(eEffectProgramState_Released), static_cast<int32_t>(kPrograms));
}

TEST_F(ShaderPackTest, NewProgramsJoinTheReleasedListInFileOrderAfterThoseOfEarlierPacks)
{
    // Two packs, the second spanning several holds of the cache's locks and repeating one program
    // of the first (skipped): the list runs in load order both ways, every program Released.
    auto packOf = [](uint64_t firstKey, uint32_t count) {
        Pack pack;
        pack.shaders = {VertexShader(0x1)};
        for (uint32_t i = 0; i < count; ++i)
        {
            Program program = GraphicsProgram(0, 0, 0, -1);
            program.materialKey = firstKey + i;
            pack.programs.push_back(program);
        }
        return pack;
    };
    ASSERT_TRUE(Load(packOf(1, 3)));
    Pack second = packOf(100, 150);
    second.programs.insert(second.programs.begin() + 70, packOf(2, 1).programs[0]);
    ASSERT_TRUE(Load(second));

    std::vector<uint64_t> expected = {1, 2, 3};
    for (uint64_t key = 100; key < 250; ++key)
        expected.push_back(key);
    const QXEffectList<QXEffectProgram>& list = Cache().GetStateList(eEffectProgramState_Released);
    ASSERT_EQ(list.mCount, static_cast<int32_t>(expected.size()));
    std::vector<uint64_t> forward;
    const QXEffectProgram* previous = nullptr;
    for (const QXEffectProgram* program = list.mpHead; program != nullptr; program = program->mpNext)
    {
        EXPECT_EQ(program->mpPrev, previous);
        EXPECT_EQ(program->mState, eEffectProgramState_Released);
        forward.push_back(program->mpSet->mMaterialKey);
        previous = program;
    }
    EXPECT_EQ(list.mpTail, previous);
    EXPECT_EQ(forward, expected);
    std::vector<uint64_t> backward;
    for (const QXEffectProgram* program = list.mpTail; program != nullptr; program = program->mpPrev)
        backward.insert(backward.begin(), program->mpSet->mMaterialKey);
    EXPECT_EQ(backward, expected);
    // The first pack's program stayed where it was: the repeated record made nothing.
    EXPECT_EQ(Find(0, 0, 0, 0, 2), list.mpHead->mpNext);
}

TEST_F(ShaderPackTest, SkippedComputeRecordsKeepTheOffsetsOfTheRecordsAfterThem)
{
    int32_t computeType = -1;
    for (int32_t type = 0; type < kEffectTypeCount && computeType < 0; ++type)
        if (GetEffectTypeDesc(type)->mCategory == kEffectCategoryCompute)
            computeType = type;
    ASSERT_GE(computeType, 0);
    Program compute;
    compute.effectType = computeType;
    compute.compute = true;
    ShaderPackWriter::Pass pass;
    pass.groupSize[0] = 8;
    pass.groupSize[1] = 4;
    pass.groupSize[2] = 1;
    pass.computeShader = 0;
    compute.passes = {pass, pass};
    compute.overrides = {{1, 2, 3}};

    Pack first;
    first.shaders = {ComputeShader()};
    first.programs = {compute};
    ASSERT_TRUE(Load(first));
    Pack second = first;
    second.shaders.push_back(VertexShader(0x40));
    second.programs.push_back(GraphicsProgram(3, 0, 1, -1));
    ASSERT_TRUE(Load(second));

    QXEffectProgram* program = Find(computeType, 0, 0, 0);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsCompute());
    ASSERT_EQ(program->mPassCount, 2);
    EXPECT_EQ(program->mpComputePasses[1].mGroupSize[0], 8u);
    EXPECT_EQ(program->mpComputePasses[1].mGroupSize[1], 4u);
    EXPECT_NE(program->mpComputePasses[0].mpShader, nullptr);
    QXEffectProgram* after = Find(3, 0, 0, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mParameterMask.mWords[0], 0x40u);
}

TEST_F(ShaderPackTest, ShaderIndicesOutsideTheTableAreEmptySlotsAndSharingStaysInsideAPack)
{
    Pack pack;
    pack.shaders = {VertexShader(), PixelShader()};
    Program program = GraphicsProgram(0, 0, 0, -1);
    program.passes[0].shaders[2] = 2; // the shader count: no shader
    Program second = GraphicsProgram(1, 0, 0, 1);
    pack.programs = {program, second};
    ASSERT_TRUE(Load(pack));
    QXEffectProgram* first = Find(0, 0, 0, 0);
    QXEffectProgram* other = Find(1, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first->mpPasses[0].mpShaders[0], nullptr);
    EXPECT_EQ(first->mpPasses[0].mpShaders[1], nullptr);
    EXPECT_EQ(first->mpPasses[0].mpShaders[2], nullptr);
    EXPECT_EQ(first->mpPasses[0].mpShaders[0], other->mpPasses[0].mpShaders[0]);
    EXPECT_EQ(Cache().GetShaderList().mCount, 2);

    // The same bytes in another pack make shaders of their own.
    Pack again;
    again.shaders = {VertexShader()};
    again.programs = {GraphicsProgram(2, 0, 0, -1)};
    ASSERT_TRUE(Load(again));
    QXEffectProgram* third = Find(2, 0, 0, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->mpPasses[0].mpShaders[0], first->mpPasses[0].mpShaders[0]);
    EXPECT_EQ(Cache().GetShaderList().mCount, 3);
}

TEST_F(ShaderPackTest, StreamsThatAreNotContainersAreRefused)
{
    const ShaderPackWriter::Bytes bare = ShaderPackWriter::WritePayload(MeshPack());
    EXPECT_FALSE(LoadShaderPack(StreamOf(bare)));
    EXPECT_EQ(Cache().GetSetCount(), 0);
}
} // namespace shader_pack_test

namespace shader_pack_folder_test
{
using ShaderPackWriter::Pack;

// A test folder that also lists its files by wildcard, as the engine's folder locations do.
class ListingFolderLocation : public TestFolderLocation
{
public:
    using TestFolderLocation::TestFolderLocation;
    bool GetResourceNames(ResourceNameSet& out, const String* pattern) override
    {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(mFolder))
        {
            const std::string name = entry.path().filename().string();
            if (pattern == nullptr || String::MatchesWildcard(pattern->c_str(), name.c_str()))
                out.insert(Symbol(name.c_str()));
        }
        return true;
    }
};

class ShaderPackFolderTest : public EffectCacheFixture
{
protected:
    void Write(const char* name, const Pack& pack)
    {
        const ShaderPackWriter::Bytes bytes = ShaderPackWriter::Write(pack);
        std::ofstream(mFolder.mPath / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Pack MeshPack(uint32_t mask)
    {
        Pack pack;
        pack.shaders = {VertexShader(mask)};
        pack.programs = {GraphicsProgram(0, 0, 0, -1)};
        return pack;
    }
    // The root keeps a reference on the location: it is taken out of the root before the folder goes,
    // so that no later case lists a folder that is gone.
    void TearDown() override
    {
        if (mpLocation && mpLocation->mbMapped)
        {
            GetRootLocation()->RemoveChild(Symbol("test folders"), Ptr<ResourceLogicalLocation>(mpLocation.Get()));
            mpLocation->mbMapped = false;
        }
        mpLocation = nullptr;
        EffectCacheFixture::TearDown();
    }
    TempFolder mFolder{"shader_packs"};
    Ptr<ListingFolderLocation> mpLocation;
};

TEST_F(ShaderPackFolderTest, PacksLoadInSymbolOrderOnceEachAndTheLowerSymbolsProgramWins)
{
    ASSERT_NE(GetRootLocation(), nullptr);
    const char* names[2] = {"alpha.qxfxpack", "beta.qxfxpack"};
    Write(names[0], MeshPack(0x1));
    Write(names[1], MeshPack(0x2));
    std::ofstream(mFolder.mPath / "other.txt") << "not a pack";
    mpLocation = Ptr<ListingFolderLocation>(new ListingFolderLocation(mFolder.mPath));
    const int lower = Symbol(names[0]) < Symbol(names[1]) ? 0 : 1;

    ConsoleCapture console;
    QXEffectCache::Create();
    ASSERT_EQ(QXEffectCache::GetLoadedPackageCount(), 2u);
    EXPECT_EQ(QXEffectCache::GetLoadedPackage(0), Symbol(names[lower]).GetCRC());
    EXPECT_EQ(QXEffectCache::GetLoadedPackage(1), Symbol(names[1 - lower]).GetCRC());
    QXEffectVariantSet* set = QXEffectCache::LookupVariantSet(0, 0, 0, 0);
    QXEffectProgram* program = set != nullptr ? Cache().FindProgramInSet(set, 0, false) : nullptr;
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->mParameterMask.mWords[0], lower == 0 ? 0x1u : 0x2u);
    const std::vector<std::string> loading = console.TextsOf("Effects");
    ASSERT_EQ(loading.size(), 2u);
    EXPECT_EQ(loading[0], std::string("Loading shader package ") + Symbol(names[lower]).AsString());

    // A second start in the same life loads nothing; new data loads only the new pack, and a refused
    // pack stays unloaded, to be tried again.
    QXEffectCache::Create();
    EXPECT_EQ(QXEffectCache::GetLoadedPackageCount(), 2u);
    Pack bad = MeshPack(0x4);
    bad.version = 116;
    Write("gamma.qxfxpack", bad);
    QXEffectCache::LoadNewPackages();
    EXPECT_EQ(QXEffectCache::GetLoadedPackageCount(), 2u);
    Write("gamma.qxfxpack", MeshPack(0x4));
    QXEffectCache::LoadNewPackages();
    EXPECT_EQ(QXEffectCache::GetLoadedPackageCount(), 3u);
    EXPECT_EQ(console.TextsOf("Effects").size(), 4u);
}

// Game data mounted after the start brings its shader packs: the mount ends by loading them, once
// the effect system has installed its call; without it a mount loads none.
TEST_F(ShaderPackFolderTest, APackOfGameDataMountedLaterRegistersAtTheMount)
{
    ASSERT_NE(GetRootLocation(), nullptr);
    const bool framerExisted = ResourceFramer::Get() != nullptr;
    if (!framerExisted)
        ResourceFramer::Initialize();
    ASSERT_NE(ResourceFramer::Get(), nullptr);
    Write("alpha.qxfxpack", MeshPack(0x1));
    mpLocation = Ptr<ListingFolderLocation>(new ListingFolderLocation(mFolder.mPath));
    QXEffectCache::Create();
    ASSERT_EQ(QXEffectCache::GetLoadedPackageCount(), 1u);

    TempFolder later("shader_packs_later");
    {
        Pack pack;
        pack.shaders = {VertexShader(0x8)};
        pack.programs = {GraphicsProgram(5, 0, 0, -1)};
        const ShaderPackWriter::Bytes bytes = ShaderPackWriter::Write(pack);
        std::ofstream(later.mPath / "later.qxfxpack", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Ptr<ListingFolderLocation> mounted(new ListingFolderLocation(later.mPath));
    RemoveEffectMountHook();
    EXPECT_TRUE(ResourceFramer::Get()->MountGameData());
    EXPECT_EQ(QXEffectCache::GetLoadedPackageCount(), 1u);
    EXPECT_EQ(QXEffectCache::LookupVariantSet(5, 0, 0, 0), nullptr);

    InstallEffectMountHook();
    EXPECT_TRUE(ResourceFramer::Get()->MountGameData());
    RemoveEffectMountHook();
    ASSERT_EQ(QXEffectCache::GetLoadedPackageCount(), 2u);
    EXPECT_EQ(QXEffectCache::GetLoadedPackage(1), Symbol("later.qxfxpack").GetCRC());
    QXEffectVariantSet* set = QXEffectCache::LookupVariantSet(5, 0, 0, 0);
    QXEffectProgram* program = set != nullptr ? Cache().FindProgramInSet(set, 0, false) : nullptr;
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->mParameterMask.mWords[0], 0x8u);

    if (mounted->mbMapped)
    {
        GetRootLocation()->RemoveChild(Symbol("test folders"), Ptr<ResourceLogicalLocation>(mounted.Get()));
        mounted->mbMapped = false;
    }
    if (!framerExisted)
        ResourceFramer::Shutdown();
}
} // namespace shader_pack_folder_test
