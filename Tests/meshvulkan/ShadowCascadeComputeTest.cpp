// The sample pack's key-light cascade programs on Mesa's software Vulkan device, dispatched a group
// per cascade with the shadow block of the whole-range camera: each cascade's range follows the
// practical split rule with its fixed quarter step (cascade 0 ends at the next split x 1.005, the
// last at the far end), its viewport is its strip of the dynamic map, and it keeps the projection
// fitted to the scene box in the shadow view; the measured depth range narrows the range only where
// it lies inside it.

#include "MeshComputeFixture.h"

#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace shadow_cascade_compute_test
{
constexpr uint32_t kCascadeWords = 6;   // a cascade data element
constexpr uint32_t kArgumentWords = 20; // a draw argument element

class ShadowCascadeComputeTest : public MeshComputeFixture
{
protected:
    EffectParameterGroup* NewGroup(std::initializer_list<int32_t> types)
    {
        EffectParameterMask mask;
        for (int32_t type : types)
            mask.Set(type);
        void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup)), 8);
        if (memory == nullptr)
            return nullptr;
        auto* group = new (memory) EffectParameterGroup;
        return group->Init(mHeap, mask) ? group : nullptr;
    }

    bool Dispatch(const char* effect, EffectParameterGroup* group, uint32_t groups)
    {
        QXEffectProgram* program =
            QXEffectCache::GetProgram(&mUpdates, kFrame, LightClusteringPack::EffectTypeNamed(effect), 0, 0, -1);
        EXPECT_NE(program, nullptr) << "no program of " << effect;
        DispatchCall* dispatch = mpComputePass->NewDispatch();
        if (program == nullptr || dispatch == nullptr || group == nullptr)
            return false;
        group->MarkResourcesUsed(mUpdates);
        dispatch->mParameters.AddGroup2(mHeap, group);
        dispatch->mpProgramSet = program;
        dispatch->mThreadCounts[0] = groups;
        return true;
    }

    // A structured buffer the programs read or write, holding `contents` (count x stride bytes).
    static Ptr<QXGFXBuffer> Structured(uint32_t count, uint32_t stride, const void* contents)
    {
        Ptr<QXGFXBuffer> buffer(CreateGFXBufferWithStride(
            eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_ShaderResource, count, stride, 4));
        if (buffer && !buffer->Upload(count, contents))
            buffer = nullptr;
        return buffer;
    }

    static std::vector<float> Floats(QXGFXBuffer& buffer, uint32_t count)
    {
        const std::vector<uint8_t> bytes = ReadBack(buffer, 4 * count);
        std::vector<float> floats(bytes.size() / 4);
        if (!floats.empty())
            std::memcpy(floats.data(), bytes.data(), 4 * floats.size());
        return floats;
    }
};

TEST_F(ShadowCascadeComputeTest, TwoCascadesSplitTheRangeAtAQuarterAndKeepTheSceneBoxFit)
{
    const int32_t shadowType = FindEffectParameterType("BufferShadow");
    const int32_t rangeType = FindEffectParameterType("sBufferDepthRange");
    const int32_t argumentsType = FindEffectParameterType("sBufferIndirectArgs");
    const int32_t cascadesType = FindEffectParameterType("sBufferShadowCascades");
    ASSERT_TRUE(shadowType >= 0 && rangeType >= 0 && argumentsType >= 0 && cascadesType >= 0);
    // Shadow quality 0: two cascades, lambda 0.3, over 0.1 to 40 (the manual program's block, or a
    // block of 0.1 to 100 narrowed by a measured range of 0.05 to 40).
    const struct
    {
        const char* effect;
        float blockFar;
        bool measured;
    } cases[] = {{"CS_ShadowCascades_Manual", 40.0f, false}, {"CS_ShadowCascades_Auto", 100.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.effect);
        constexpr uint32_t kCascades = 2;
        const std::vector<float> untouched(kCascades * 24 * kArgumentWords, -7.0f);
        Ptr<QXGFXBuffer> arguments = Structured(kCascades * 24, 4 * kArgumentWords, untouched.data());
        Ptr<QXGFXBuffer> cascades = Structured(kCascades * 13 + 1, 4 * kCascadeWords, untouched.data());
        const float measured[6] = {0.05f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        Ptr<QXGFXBuffer> range = Structured(6, 4, measured);
        ASSERT_TRUE(arguments && cascades && range);
        EffectParameterGroup* group = c.measured ? NewGroup({shadowType, rangeType, argumentsType, cascadesType})
                                                 : NewGroup({shadowType, argumentsType, cascadesType});
        ASSERT_NE(group, nullptr);
        group->SetResourceBuffer(argumentsType, arguments.Get());
        group->SetResourceBuffer(cascadesType, cascades.Get());
        if (c.measured)
            group->SetResourceBuffer(rangeType, range.Get());
        auto* block = static_cast<float*>(group->AllocateUniformBuffer(mUpdates, shadowType, 0));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0, 152 * sizeof(float));
        // The shadow view turns the scene a quarter about y and moves it: view = (z + 1, y, -x - 2).
        const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, -2, 1};
        std::memcpy(block + 92, view, sizeof(view));
        const float sceneMin[3] = {-1.0f, -2.0f, -3.0f};
        const float sceneMax[3] = {3.0f, 2.0f, 1.0f};
        std::memcpy(block + 136, sceneMin, sizeof(sceneMin));
        std::memcpy(block + 140, sceneMax, sizeof(sceneMax));
        block[139] = 0.3f; // split lambda
        block[143] = float(kCascades);
        block[144] = 0.1f;
        block[145] = c.blockFar;
        // One cascade's map edge, an integer member: its bits, as the engine's shadow block writes it.
        const int32_t edge = 512;
        std::memcpy(block + 148, &edge, sizeof(edge));
        ASSERT_TRUE(Dispatch(c.effect, group, kCascades));
        ASSERT_TRUE(ExecuteFrame());

        const std::vector<float> data = Floats(*cascades, (kCascades * 13 + 1) * kCascadeWords);
        ASSERT_EQ(data.size(), size_t(kCascades * 13 + 1) * kCascadeWords);
        const auto element = [&data](uint32_t e, uint32_t w) { return data[e * kCascadeWords + w]; };
        const float expected[3][6] = {{2.0f, 0.3f, 0.1f, 40.0f, 512.0f, 0.0f},
                                      {0.1f, 7.222597f, 0.0f, 0.0f, 512.0f, 512.0f},
                                      {7.186664f, 40.0f, 512.0f, 0.0f, 512.0f, 512.0f}};
        const uint32_t elements[3] = {0, 1, 14};
        for (int row = 0; row < 3; ++row)
            for (uint32_t w = 0; w < kCascadeWords; ++w)
                EXPECT_NEAR(element(elements[row], w), expected[row][w], 2e-4f * (1.0f + expected[row][w]))
                    << "element " << elements[row] << " word " << w;
        // Every cascade's world-to-clip rows fit the scene box: the corner nearest the light (x = -1)
        // at depth 0, the farthest (x = 3) at 1, x and y of the box to -1 .. 1.
        const struct
        {
            float world[3];
            float clip[4];
        } corners[] = {{{-1.0f, -2.0f, -3.0f}, {-1.0f, -1.0f, 0.0f, 1.0f}},
                       {{3.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
                       {{1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}}};
        for (uint32_t cascade = 0; cascade < kCascades; ++cascade)
        {
            const uint32_t rows = 2 + 13 * cascade;
            for (const auto& corner : corners)
                for (uint32_t c = 0; c < 4; ++c)
                {
                    const float clip = corner.world[0] * element(rows, c) + corner.world[1] * element(rows + 1, c) +
                                       corner.world[2] * element(rows + 2, c) + element(rows + 3, c);
                    EXPECT_NEAR(clip, corner.clip[c], 1e-5f)
                        << "cascade " << cascade << " corner (" << corner.world[0] << ", " << corner.world[1] << ", "
                        << corner.world[2] << ") component " << c;
                }
            for (uint32_t e = 1; e < 13; ++e)
                for (uint32_t w = e <= 4 ? 4 : 0; w < kCascadeWords; ++w)
                    EXPECT_EQ(element(1 + 13 * cascade + e, w), 0.0f)
                        << "cascade " << cascade << " element " << e << " word " << w;
        }

        // Each cascade's viewport in its first draw argument element; every other word cleared.
        const std::vector<float> words = Floats(*arguments, kCascades * 24 * kArgumentWords);
        ASSERT_EQ(words.size(), size_t(kCascades) * 24 * kArgumentWords);
        for (uint32_t cascade = 0; cascade < kCascades; ++cascade)
            for (uint32_t e = 0; e < 24; ++e)
                for (uint32_t w = 0; w < kArgumentWords; ++w)
                {
                    const float viewport[6] = {512.0f * float(cascade), 0.0f, 512.0f, 512.0f, 0.0f, 1.0f};
                    const float wanted = e == 0 && w < 6 ? viewport[w] : 0.0f;
                    EXPECT_EQ(words[(cascade * 24 + e) * kArgumentWords + w], wanted)
                        << "cascade " << cascade << " element " << e << " word " << w;
                }
    }
}
// Whatever size and input flags a conversion is asked for with (every subset of the static features
// its type allows), at every quality, the pack has its program; a cascade program likewise.
TEST_F(ShadowCascadeComputeTest, EveryShadowProgramIsFoundUnderEveryFeatureSetItsTypeAllows)
{
    const char* const effects[] = {
        "CS_ShadowCascades_Auto",      "CS_ShadowCascades_Manual",    "CS_EnvLightMakeEVSM_Blur0",
        "CS_EnvLightMakeEVSM_Blur1_H", "CS_EnvLightMakeEVSM_Blur2_H", "CS_EnvLightMakeEVSM_Blur3_H",
        "CS_EnvLightMakeEVSM_Blur4_H", "CS_EnvLightMakeEVSM_Blur1_V", "CS_EnvLightMakeEVSM_Blur2_V",
        "CS_EnvLightMakeEVSM_Blur3_V", "CS_EnvLightMakeEVSM_Blur4_V"};
    for (const char* effect : effects)
    {
        const int32_t type = LightClusteringPack::EffectTypeNamed(effect);
        const EffectTypeDesc* desc = GetEffectTypeDesc(type);
        ASSERT_NE(desc, nullptr) << effect;
        for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        {
            const StaticFeatureSet allowed = desc->mStaticAllowed[quality];
            int32_t sets = 0;
            StaticFeatureSet subset = 0;
            do
            {
                EXPECT_NE(QXEffectCache::GetProgram(&mUpdates, kFrame, type, subset, 0, quality), nullptr)
                    << effect << " at quality " << quality << " with static set " << std::hex << subset;
                ++sets;
                subset = (subset - allowed) & allowed;
            } while (subset != 0);
            EXPECT_GE(sets, 1);
        }
    }
}
} // namespace shadow_cascade_compute_test
