// The particle emitter module: its module file, its keys into the emitter state, and its spawning
// (resources, rate, budget, burst, delay, births over the step, shape, velocity, colour), restart
// and kill, the counters and the light entries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "ParticleEmitterTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"
#include "particles/ParticleEmitterKeys.h"
#include "properties/PropertySet.h"
#include "render/OverlayContainers.h"
#include "resources/HandleObjectInfoTable.h"
#include "support/MetaStreamTestSupport.h"
#include "support/TestFolderLocation.h"

#include <fstream>

namespace
{
using emittertest::EmitterFixture;

class ParticleEmitterTest : public EmitterFixture
{
};

TEST_F(ParticleEmitterTest, TheModuleFileHoldsEveryKeyWithItsDefault)
{
    PropertySet module;
    ParticleEmitter::WriteModuleDefaults(module);
    size_t count = 0;
    const ParticleEmitterKeyRow* rows = GetParticleEmitterKeyRows(count);
    ASSERT_GT(count, 80u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(module.ExistKey(Symbol(rows[i].mpName), false)) << rows[i].mpName;
    ASSERT_NE(module.GetKeyValue<float>(Symbol("Emitter - Fade Far End")), nullptr);
    EXPECT_EQ(*module.GetKeyValue<float>(Symbol("Emitter - Fade Far End")), 300.0f);
    ASSERT_NE(module.GetKeyValue<bool>(Symbol("Emitter - Use Agent Visibility")), nullptr);
    EXPECT_TRUE(*module.GetKeyValue<bool>(Symbol("Emitter - Use Agent Visibility")));
    ASSERT_NE(module.GetKeyValue<int32_t>(Symbol("Emitter - Max Particles")), nullptr);
    EXPECT_EQ(*module.GetKeyValue<int32_t>(Symbol("Emitter - Max Particles")), 100);
    // Enum keys hold the engine's wrappers.
    for (const char* key : {"Emitter - Spawn Shape", "Emitter - Geometry Type", "Emitter - Constraint Type"})
    {
        SCOPED_TRACE(key);
        PropertySet::KeyInfo* info = module.FindKeyInfo(Symbol(key), PropertySet::eFind_Local, nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->mValue.GetType(), nullptr);
        EXPECT_EQ(std::string(info->mValue.GetType()->mpTypeInfoName).rfind("Enum", 0), 0u);
        int32_t value = 0;
        std::memcpy(&value, info->mValue.GetValuePtr(), sizeof(value));
        EXPECT_EQ(value, 1);
    }
}

TEST_F(ParticleEmitterTest, KeysReachTheStateWithTheirClamps)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    ParticleEmitterState& state = *emitter->mpState;
    struct Case
    {
        const char* key;
        float value;
        float ParticleEmitterState::*field;
        float stored;
    };
    const Case cases[] = {
        {"Emitter - Global Drag", 20.0f, &ParticleEmitterState::mGlobalDrag, 10.0f},
        {"Emitter - Global Drag", -1.0f, &ParticleEmitterState::mGlobalDrag, 0.0f},
        {"Emitter - Time Scale", -2.0f, &ParticleEmitterState::mTimeScaleKey, 0.0f},
        {"Emitter - Global Life Update", -3.0f, &ParticleEmitterState::mLifeUpdate, 0.0f},
        {"Emitter - Lighting Contribution", 4.0f, &ParticleEmitterState::mLightingContribution, 1.0f},
        {"Emitter - Color Alpha Turbulence", 3.0f, &ParticleEmitterState::mColorAlphaTurbulence, 1.0f},
        {"Emitter - Geometry Rotation", 180.0f, &ParticleEmitterState::mGeometryRotation, 3.14159265f},
        {"Emitter - Fade Near End", 0.25f, &ParticleEmitterState::mFadeNearInvRange, 1.0f / 0.75f},
        {"Emitter - Global Alpha", 0.5f, &ParticleEmitterState::mGlobalAlpha, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        SetKey(c.key, c.value);
        EXPECT_NEAR(state.*c.field, c.stored, 1e-5f);
    }
    SetKey("Emitter - Geometry Rotation PP", true);
    EXPECT_EQ(state.mGeometryRotationPP, 1.0f);
    SetKey("Emitter - Strip Sub-divisons", int32_t{3});
    EXPECT_EQ(state.miStripSubdivisions, 3);
}

TEST_F(ParticleEmitterTest, AValueOfAnotherTypeReadsAsTheDefault)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Global Drag", 5.0f);
    EXPECT_EQ(emitter->mpState->mGlobalDrag, 5.0f);
    SetKey("Emitter - Global Drag", int32_t{7});
    EXPECT_EQ(emitter->mpState->mGlobalDrag, 0.0f);
    EXPECT_EQ(emitter->mSettings.mGlobalDrag, 0.0f);
}

TEST_F(ParticleEmitterTest, NothingSpawnsUntilBothResourcesAreLoaded)
{
    ParticleEmitter* emitter = MakeEmitter(false);
    ASSERT_NE(emitter, nullptr);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 0);
    EXPECT_EQ(emitter->mpBucket, nullptr);
    SetKey("Emitter - Sprite", mhSprite);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 0);
    SetKey("Emitter - Properties", mhProperties);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 10);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 10);
}

// Drops a record read from a test folder from the handle table, so that no later test finds it.
template <class T>
void ForgetFolderResource(Handle<T>& handle)
{
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
    {
        record->Unload();
        HandleObjectInfoTable::Get()->Unlink(record);
    }
    handle = Handle<T>();
}

template <class T>
bool WriteFolderResource(const std::filesystem::path& path, T& object)
{
    const Bytes bytes = WriteObject(object);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

// Resources that only a folder holds (as a scene's emitter names them) are loaded by the emitter
// when it first needs them: nothing else loads them, and it spawns on its first update.
TEST_F(ParticleEmitterTest, ResourcesOnlyAFolderHoldsLoadWhenTheEmitterFirstNeedsThem)
{
    // The sheet's containers are described where the engine's sheets are read (the text layer's
    // start-up); this layer's tests describe them themselves.
    RegisterOverlayContainers();
    RegisterMetaTypes();
    TempFolder temp("emitter_resources");
    const std::string stem = scenetest::PerTestSceneName("folder");
    ParticleSprite sprite;
    sprite.mAnimations.Push({Symbol("one"), 0, 1});
    ParticleProperties properties;
    ASSERT_NE(properties.mAnimations.AddDefault(), nullptr);
    ASSERT_TRUE(WriteFolderResource(temp.mPath / (stem + ".sprite"), sprite));
    ASSERT_TRUE(WriteFolderResource(temp.mPath / (stem + ".particle"), properties));
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));
    Handle<ParticleSprite> hSprite = Handle<ParticleSprite>::HandleFromName(Symbol((stem + ".sprite").c_str()));
    Handle<ParticleProperties> hProperties =
        Handle<ParticleProperties>::HandleFromName(Symbol((stem + ".particle").c_str()));
    ASSERT_FALSE(hSprite.IsLoaded());
    ASSERT_FALSE(hProperties.IsLoaded());

    ParticleEmitter* emitter = MakeEmitter(false);
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Sprite", hSprite);
    SetKey("Emitter - Properties", hProperties);
    Step(1.0f);
    EXPECT_TRUE(hSprite.IsLoaded());
    EXPECT_TRUE(hProperties.IsLoaded());
    EXPECT_EQ(emitter->GetCount(), 10);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 10);

    SetKey("Emitter - Enabled", false);
    Step(0.0f);
    mAgent->GetAgentProps()->ClearKeys(false);
    mScenes = scenetest::SceneHolder();
    ForgetFolderResource(hSprite);
    ForgetFolderResource(hProperties);
}

// A particle's quad is its drawn size times the cell size of the bucket's sheet.
TEST_F(ParticleEmitterTest, TheBucketTakesItsSheetsCellSize)
{
    struct Case
    {
        Vector2 cell;
        float size;
        Vector2 scale;
    } cases[] = {{Vector2(1.0f, 1.0f), 0.25f, Vector2(0.25f, 0.25f)}, {Vector2(0.5f, 2.0f), 0.2f, Vector2(0.1f, 0.4f)}};
    for (const Case& c : cases)
    {
        mhSprite.GetObject()->mSpriteSize = c.cell;
        ParticleEmitter* emitter = ParticleEmitter::FindForAgent(mAgent);
        if (emitter == nullptr)
            emitter = MakeEmitter();
        ASSERT_NE(emitter, nullptr);
        SetKey("Emitter - PP Size Min", c.size);
        SetKey("Emitter - PP Size Max", c.size);
        // A new render layer makes a new bucket, which takes the sheet's size as it now is.
        SetKey("Emitter - Render Layer", static_cast<int32_t>(c.size * 100.0f));
        Step(1.0f);
        ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
        ASSERT_NE(bucket, nullptr);
        EXPECT_EQ(bucket->mSpriteSize.x, c.cell.x);
        EXPECT_EQ(bucket->mSpriteSize.y, c.cell.y);
        ASSERT_GT(bucket->GetParticleCount(), 0);
        EXPECT_FLOAT_EQ(bucket->mEntries[0].mScale.x, c.scale.x);
        EXPECT_FLOAT_EQ(bucket->mEntries[0].mScale.y, c.scale.y);
    }
}

TEST_F(ParticleEmitterTest, TheRateSpawnsItsWholeParticlesAndKeepsTheFraction)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    const int32_t expected[] = {2, 3, 2, 3}; // 2.5 a step
    int32_t total = 0;
    for (int32_t spawned : expected)
    {
        Step(0.25f);
        EXPECT_EQ(emitter->GetAndResetSpawnCounter(), spawned);
        total += spawned;
    }
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 0);
    EXPECT_EQ(emitter->GetCount(), total);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->GetParticleCount(), total);
    EXPECT_EQ(bucket->mEmitterCount, 1);
    EXPECT_EQ(bucket->mReserveCount, 100);
}

TEST_F(ParticleEmitterTest, TheBudgetCapsTheLiveCount)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Max Particles", int32_t{5});
    SetKey("Emitter - Spawn Rate", 100.0f);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 5);
    ASSERT_NE(emitter->mpBucket, nullptr);
    EXPECT_EQ(emitter->mpBucket->mReserveCount, 5);
    Step(1.0f);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 5);
    EXPECT_EQ(emitter->GetCount(), 5);
}

TEST_F(ParticleEmitterTest, TheLODCountScaleScalesRateAndBudget)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    emitter->mpState->mLOD[0].mCountScale = 0.5f;
    emitter->mpState->mLOD[0].mLifeScale = 3.0f;
    SetKey("Emitter - Max Particles", int32_t{7}); // 3.5, rounded up
    SetKey("Emitter - Spawn Rate", 6.0f);
    SetKey("Emitter - PP Life Min", 10.0f);
    SetKey("Emitter - PP Life Max", 10.0f);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 3);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->mReserveCount, 4);
    ASSERT_GT(bucket->mEntries.GetSize(), 0);
    EXPECT_EQ(bucket->mEntries[0].mLife, 30.0f);
    Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 4);
}

TEST_F(ParticleEmitterTest, ABurstComesOnceAfterEachRestart)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Spawn Rate", 0.0f);
    SetKey("Emitter - Burst Count", int32_t{3});
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(0.1f);
    EXPECT_EQ(emitter->GetCount(), 3);
    Step(0.1f);
    EXPECT_EQ(emitter->GetCount(), 3);
    ParticleBucket* bucket = emitter->mpBucket;
    ASSERT_NE(bucket, nullptr);
    emitter->Restart();
    EXPECT_EQ(emitter->GetCount(), 0);
    EXPECT_EQ(bucket->GetParticleCount(), 0);
    EXPECT_EQ(emitter->miBurstPosition, 0);
    Step(0.1f);
    EXPECT_EQ(emitter->GetCount(), 3);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 6);
}

TEST_F(ParticleEmitterTest, KillDropsTheEmittersParticlesOnly)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    // A particle of another emitter state in the same bucket stays.
    Ptr<ParticleEmitterState> other = particletest::MakeEmitterState();
    ASSERT_TRUE(other);
    ParticleSpawnRecord record;
    record.mpEmitterState = other.Get();
    record.mLife = 100.0f;
    bucket->SpawnParticles(&record, 1);
    ASSERT_EQ(bucket->GetParticleCount(), 11);
    emitter->Kill();
    EXPECT_EQ(emitter->GetCount(), 0);
    ASSERT_EQ(bucket->GetParticleCount(), 1);
    EXPECT_EQ(bucket->mEntries[0].mpEmitterState.Get(), other.Get());
    EXPECT_EQ(emitter->mpBucket, nullptr);
    EXPECT_EQ(bucket->mEmitterCount, 0);
    bucket->RemoveAllParticles();
}

TEST_F(ParticleEmitterTest, TheStartDelayHoldsSpawningBackInScaledTime)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Enabled", false);
    SetKey("Emitter - Start Delay", 0.5f);
    SetKey("Emitter - Enabled", true);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(0.25f);
    EXPECT_EQ(emitter->GetCount(), 0);
    Step(0.5f); // 0.25 s of it after the delay: 2.5 particles
    EXPECT_EQ(emitter->GetCount(), 2);
}

TEST_F(ParticleEmitterTest, BirthsAreSpreadOverTheStepAndBurstsStartWithIt)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Spawn Rate", 4.0f);
    SetKey("Emitter - Burst Count", int32_t{1});
    SetKey("Emitter - PP Speed Min", 0.0f);
    SetKey("Emitter - PP Speed Max", 0.0f);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(bucket->GetParticleCount(), 5);
    const float ages[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(bucket->mEntries[i].mAge, ages[i]) << i;
}

TEST_F(ParticleEmitterTest, PositionsLieInTheShapeAroundTheAgentAndVelocityFollowsTheDirection)
{
    mAgent->GetNode()->SetWorldPosition(Vector3(5.0f, 0.0f, 0.0f));
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Spawn Rate", 50.0f);
    SetKey("Emitter - Spawn Volume", Vector3(1.0f, 2.0f, 0.0f));
    SetKey("Emitter - Local Position", Vector3(0.0f, 0.0f, 3.0f));
    SetKey("Emitter - Direction", Vector3(0.0f, 4.0f, 0.0f));
    SetKey("Emitter - PP Speed Min", 2.0f);
    SetKey("Emitter - PP Speed Max", 2.0f);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    SetKey("Emitter - Global Speed Weight", 0.0f);
    Step(1.0f);
    ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(bucket->GetParticleCount(), 50);
    bool spreadX = false;
    for (int32_t i = 0; i < bucket->GetParticleCount(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& entry = bucket->mEntries[i];
        EXPECT_NEAR(entry.mVelocity.x, 0.0f, 1e-5f);
        EXPECT_NEAR(entry.mVelocity.y, 2.0f, 1e-5f);
        EXPECT_NEAR(entry.mVelocity.z, 0.0f, 1e-5f);
        // Back to the birth point: the particle has moved by its velocity for its age.
        const Vector3 birth = entry.mPosition - entry.mVelocity * entry.mAge;
        EXPECT_GE(birth.x, 4.0f - 1e-4f);
        EXPECT_LE(birth.x, 6.0f + 1e-4f);
        EXPECT_GE(birth.y, -2.0f - 1e-4f);
        EXPECT_LE(birth.y, 2.0f + 1e-4f);
        EXPECT_NEAR(birth.z, 3.0f, 1e-4f);
        spreadX = spreadX || std::fabs(birth.x - 5.0f) > 0.5f;
    }
    EXPECT_TRUE(spreadX);
}

TEST_F(ParticleEmitterTest, ColourTypesPickFromTheTwoColours)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    const Color red(1, 0, 0, 1);
    const Color blue(0, 0, 1, 1);
    SetKey("Emitter - Color 1", red);
    SetKey("Emitter - Color 2", blue);
    SetKey("Emitter - Spawn Rate", 20.0f);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    struct Case
    {
        int32_t type;
        const char* name;
    };
    for (const Case c :
         {Case{1, "Constant"}, Case{2, "Random_Lerp"}, Case{3, "Random_Discrete"}, Case{5, "Index_Lerp"}})
    {
        SCOPED_TRACE(c.name);
        emitter->mSettings.mColorType = c.type;
        emitter->Restart();
        Step(1.0f);
        ParticleBucketImpl<0>* bucket = SpriteBucket(*emitter);
        ASSERT_NE(bucket, nullptr);
        const int32_t n = bucket->GetParticleCount();
        ASSERT_EQ(n, 20);
        std::set<float> reds;
        for (int32_t i = 0; i < n; ++i)
        {
            const Color& colour = bucket->mEntries[i].mColor; // halved
            EXPECT_NEAR(colour.r + colour.b, 0.5f, 1e-5f);
            EXPECT_EQ(colour.g, 0.0f);
            EXPECT_EQ(colour.a, 0.5f);
            reds.insert(colour.r);
        }
        if (c.type == 1)
            EXPECT_EQ(reds, std::set<float>{0.5f});
        if (c.type == 3)
            EXPECT_EQ(reds, (std::set<float>{0.0f, 0.5f}));
        if (c.type == 2)
            EXPECT_GT(reds.size(), 10u);
        if (c.type == 5)
        {
            EXPECT_EQ(bucket->mEntries[0].mColor.r, 0.5f);
            EXPECT_EQ(bucket->mEntries[n - 1].mColor.b, 0.5f);
        }
    }
}

TEST_F(ParticleEmitterTest, ARenderKeyChangeMovesTheEmitterToAnotherBucket)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    ParticleBucket* first = emitter->mpBucket;
    ASSERT_NE(first, nullptr);
    SetKey("Emitter - Render Layer", int32_t{4});
    EXPECT_EQ(emitter->mpBucket, nullptr);
    EXPECT_EQ(first->mEmitterCount, 0);
    EXPECT_EQ(first->mReserveCount, 0);
    EXPECT_EQ(first->GetParticleCount(), 10); // they live on there
    Step(1.0f);
    ASSERT_NE(emitter->mpBucket, nullptr);
    EXPECT_NE(emitter->mpBucket, first);
    EXPECT_EQ(emitter->mpBucket->mKey.miRenderLayer, 4);
    EXPECT_EQ(emitter->GetCount(), 20);
    // The twist range sets the key's twist byte, which also needs another bucket.
    ParticleBucket* second = emitter->mpBucket;
    SetKey("Emitter - PP Twist Max", 1.0f);
    EXPECT_EQ(emitter->mpBucket, nullptr);
    EXPECT_TRUE(emitter->BuildBucketKey().mbTwist);
    EXPECT_EQ(second->mEmitterCount, 0);
}

TEST_F(ParticleEmitterTest, KillAfterABucketChangeEmptiesTheFormerBucketToo)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    ParticleBucket* first = emitter->mpBucket;
    ASSERT_NE(first, nullptr);
    SetKey("Emitter - Render Layer", int32_t{2});
    Step(1.0f);
    ParticleBucket* second = emitter->mpBucket;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(first->GetParticleCount() + second->GetParticleCount(), emitter->GetCount());
    emitter->Kill();
    EXPECT_EQ(first->GetParticleCount(), 0);
    EXPECT_EQ(second->GetParticleCount(), 0);
    EXPECT_EQ(emitter->GetCount(), 0);
}

TEST_F(ParticleEmitterTest, OneUpdateMakesAtMostItsBatchWhateverTheKeysAsk)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Max Particles", int32_t{2000000000});
    SetKey("Emitter - Spawn Rate", 1e30f);
    SetKey("Emitter - Burst Count", int32_t{2000000000});
    SetKey("Emitter - PP Life Min", 100.0f);
    SetKey("Emitter - PP Life Max", 100.0f);
    Step(1.0f);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 16384);
    EXPECT_EQ(emitter->GetCount(), 16384);
    ASSERT_NE(emitter->mpBucket, nullptr);
    EXPECT_EQ(emitter->mpBucket->GetParticleCount(), 16384);
    // The budget, and with it the bucket's reserve, stops at 100000.
    EXPECT_EQ(emitter->mpBucket->mReserveCount, 100000);
    for (int i = 0; i < 6; ++i)
        Step(1.0f);
    EXPECT_EQ(emitter->GetCount(), 100000);
    EXPECT_EQ(emitter->mpBucket->GetParticleCount(), 100000);
    emitter->Kill();
}

// Each scene's manager draws from generator words fixed at its making: two scenes with the same
// emitter make the same particles.
TEST_F(ParticleEmitterTest, TwoScenesWithTheSameEmitterMakeTheSameParticles)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    Scene* twinScene = mScenes.Make(scenetest::PerTestSceneName("emitter_twin").c_str());
    twinScene->mbActive = true;
    Agent* twinAgent = scenetest::SceneHolder::AddAgentAt(twinScene, "SprayerTwin", Vector3());
    ASSERT_NE(twinAgent, nullptr);
    PropertySet& twinProps = *twinAgent->GetAgentProps();
    ASSERT_TRUE(AddModule(twinProps, ModuleId::ParticleEmitter));
    twinProps.SetKeyValue(Symbol("Emitter - Sprite"), mhSprite);
    twinProps.SetKeyValue(Symbol("Emitter - Properties"), mhProperties);
    SetupAllAgentModules(twinAgent);
    ParticleEmitter* twin = ParticleEmitter::FindForAgent(twinAgent);
    ASSERT_NE(twin, nullptr);
    for (PropertySet* props : {mAgent->GetAgentProps(), &twinProps})
    {
        props->SetKeyValue(Symbol("Emitter - Spawn Volume"), Vector3(1.0f, 1.0f, 1.0f));
        props->SetKeyValue(Symbol("Emitter - Spread Angle"), 45.0f);
        props->SetKeyValue(Symbol("Emitter - PP Life Min"), 50.0f);
        props->SetKeyValue(Symbol("Emitter - PP Life Max"), 90.0f);
        props->CallPendingKeyCallbacks(true);
    }
    Step(1.0f);
    twinScene->GetParticleManager()->Update(1.0f);
    ParticleBucketImpl<0>* one = SpriteBucket(*emitter);
    ParticleBucketImpl<0>* other = SpriteBucket(*twin);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(one->GetParticleCount(), 10);
    ASSERT_EQ(other->GetParticleCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(one->mEntries[i].mPosition, other->mEntries[i].mPosition);
        EXPECT_EQ(one->mEntries[i].mVelocity, other->mEntries[i].mVelocity);
        EXPECT_EQ(one->mEntries[i].mLife, other->mEntries[i].mLife);
    }
    // Distinct draws: not every particle is alike.
    EXPECT_NE(one->mEntries[0].mPosition, one->mEntries[1].mPosition);
    EXPECT_NE(one->mEntries[0].mLife, one->mEntries[1].mLife);
    twinProps.ClearKeys(false);
}

TEST_F(ParticleEmitterTest, TheSpawnCounterReadsZeroTheSecondTime)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    Step(0.5f);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 5);
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 0);
}

TEST_F(ParticleEmitterTest, LightEntriesAreFoundByPointer)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    int lights[3] = {};
    const auto* a = reinterpret_cast<const LightInstance*>(&lights[0]);
    const auto* b = reinterpret_cast<const LightInstance*>(&lights[1]);
    const auto* c = reinterpret_cast<const LightInstance*>(&lights[2]);
    EXPECT_EQ(emitter->FindLightIndex(a), -1);
    emitter->mLights = {a, b};
    EXPECT_EQ(emitter->FindLightIndex(a), 0);
    EXPECT_EQ(emitter->FindLightIndex(b), 1);
    EXPECT_EQ(emitter->FindLightIndex(c), -1);
}

TEST_F(ParticleEmitterTest, TheEmitterTakesItsAgentsMotionAndTarget)
{
    Agent* target = scenetest::SceneHolder::AddAgentAt(mScene, "SprayTarget", Vector3(0.0f, 7.0f, 0.0f));
    ASSERT_NE(target, nullptr);
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Target Agent", String("SprayTarget"));
    SetKey("Emitter - Teleport Threshold", 5.0f);
    SetKey("Emitter - Velocity Timescale Modifier", 0.5f);
    Step(0.5f);
    EXPECT_TRUE(emitter->mpState->mbHasTargetPosition);
    EXPECT_EQ(emitter->mpState->mTargetPosition, Vector3(0.0f, 7.0f, 0.0f));
    mAgent->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, 0.0f));
    Step(0.5f); // speed 2: below the threshold
    EXPECT_EQ(emitter->mpState->mEmitterVelocity, Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(emitter->mpState->mTeleportOffset, Vector3());
    EXPECT_FLOAT_EQ(emitter->mpState->mTimeScale, 2.0f);
    mAgent->GetNode()->SetWorldPosition(Vector3(5.0f, 0.0f, 0.0f));
    Step(0.5f); // speed 8: a jump
    EXPECT_EQ(emitter->mpState->mTeleportOffset, Vector3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(emitter->mpState->mWorldPosition, Vector3(5.0f, 0.0f, 0.0f));
}

TEST_F(ParticleEmitterTest, TheManagerGoingFirstKeepsTheKillSettingAndDetaches)
{
    ParticleEmitter* emitter = MakeEmitter();
    ASSERT_NE(emitter, nullptr);
    SetKey("Emitter - Kill Particles on disable", true);
    Step(1.0f);
    ASSERT_NE(emitter->mpBucket, nullptr);
    Ptr<ParticleEmitterState> state = emitter->mpState;
    ParticleManager* manager = mScene->GetParticleManager();
    ASSERT_EQ(manager->GetEmitters().size(), 1u);
    mScene->DestroyParticleManager();
    EXPECT_EQ(emitter->mpManager, nullptr);
    EXPECT_EQ(emitter->mpBucket, nullptr);
    EXPECT_TRUE(state->mbKillAll);
    emitter->Update(1.0f); // without a manager: nothing spawns, nothing breaks
    EXPECT_EQ(emitter->GetAndResetSpawnCounter(), 10);
}
} // namespace
