// The particle level-of-detail key as its type description gives it: three float members in stored
// order, new keys at scale 1, text read as up to three blank-separated numbers (the ones left out
// read as 0, a text with none refused), no text written, equality of all three scales, and the
// stored form of the three floats, read back whole.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/text/String.h"
#include "meta/MetaOperations.h"
#include "particles/ParticleEmitterState.h"
#include "support/MetaStreamTestSupport.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
MetaClassDescription* LODKeyType()
{
    return GetMetaClassDescription<ParticleLODKey>();
}

ParticleLODKey Key(float count, float division, float life)
{
    ParticleLODKey key;
    key.mCountScale = count;
    key.mDivisionScale = division;
    key.mLifeScale = life;
    return key;
}

void ExpectKey(const ParticleLODKey& key, float count, float division, float life)
{
    EXPECT_EQ(key.mCountScale, count);
    EXPECT_EQ(key.mDivisionScale, division);
    EXPECT_EQ(key.mLifeScale, life);
}

TEST(ParticleLODKeyTest, IsDescribedAsThreeFloatsWithItsOwnOperations)
{
    ExpectRecordDescription({&LODKeyType,
                             "ParticleLODKey",
                             nullptr,
                             {{"mCountScale", &GetMetaClassDescription<float>, 0},
                              {"mDivisionScale", &GetMetaClassDescription<float>, 0},
                              {"mLifeScale", &GetMetaClassDescription<float>, 0}}});
    for (int32_t id : {eMetaOpId_Equivalence, eMetaOpId_FromString, eMetaOpId_ToString, eMetaOpId_Serialize})
        EXPECT_NE(LODKeyType()->GetOperation(id), nullptr) << "operation " << id;

    void* made = LODKeyType()->New();
    ASSERT_NE(made, nullptr);
    ExpectKey(*static_cast<ParticleLODKey*>(made), 1.0f, 1.0f, 1.0f);
    LODKeyType()->Delete(made);
}

TEST(ParticleLODKeyTest, TextGivesUpToThreeScalesAndTextWithNoneIsRefused)
{
    const struct
    {
        const char* text;
        bool read;
        float count, division, life;
    } cases[] = {
        {"0.5 2 3", true, 0.5f, 2.0f, 3.0f},
        {"  1.5\t-2  ", true, 1.5f, -2.0f, 0.0f},
        {"0.25", true, 0.25f, 0.0f, 0.0f},
        {"7 x 9", true, 7.0f, 0.0f, 0.0f},
        {"1e2 2.5e-1 4 5", true, 100.0f, 0.25f, 4.0f},
        {"", false, 9.0f, 8.0f, 7.0f},
        {"   ", false, 9.0f, 8.0f, 7.0f},
        {"high", false, 9.0f, 8.0f, 7.0f},
        {"x 1 2", false, 9.0f, 8.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParticleLODKey key = Key(9.0f, 8.0f, 7.0f);
        String text(c.text);
        EXPECT_EQ(PerformMetaOperation(&key, LODKeyType(), nullptr, eMetaOpId_FromString, nullptr, &text),
                  c.read ? eMetaOp_Succeed : eMetaOp_Fail);
        ExpectKey(key, c.count, c.division, c.life);
    }
}

TEST(ParticleLODKeyTest, HasNoTextForm)
{
    ParticleLODKey key = Key(0.5f, 1.0f, 2.0f);
    String text("unchanged");
    EXPECT_EQ(PerformMetaOperation(&key, LODKeyType(), nullptr, eMetaOpId_ToString, nullptr, &text), eMetaOp_Fail);
    EXPECT_EQ(std::string(text.c_str()), "unchanged");
    ExpectKey(key, 0.5f, 1.0f, 2.0f);
}

TEST(ParticleLODKeyTest, KeysAreEqualExactlyWhenTheirThreeScalesAre)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        ParticleLODKey a, b;
        bool equal;
    } cases[] = {
        {Key(1, 1, 1), Key(1, 1, 1), true},        {Key(0.5f, 2, 0.25f), Key(0.5f, 2, 0.25f), true},
        {Key(0.0f, 1, 1), Key(-0.0f, 1, 1), true}, {Key(1, 1, 1), Key(std::nextafter(1.0f, 2.0f), 1, 1), false},
        {Key(1, 1, 1), Key(1, 0.999f, 1), false},  {Key(1, 1, 1), Key(1, 1, 2), false},
        {Key(nan, 1, 1), Key(nan, 1, 1), false},
    };
    for (const auto& c : cases)
    {
        ParticleLODKey a = c.a;
        ParticleLODKey b = c.b;
        MetaOperationEquivalence record;
        record.mbEqual = !c.equal;
        record.mpOther = &b;
        EXPECT_EQ(PerformMetaOperation(&a, LODKeyType(), nullptr, eMetaOpId_Equivalence, nullptr, &record),
                  eMetaOp_Succeed);
        EXPECT_EQ(record.mbEqual, c.equal) << a.mCountScale << " " << a.mDivisionScale << " " << a.mLifeScale << " / "
                                           << b.mCountScale << " " << b.mDivisionScale << " " << b.mLifeScale;
    }
}

TEST(ParticleLODKeyTest, IsStoredAsItsThreeFloatsInOrder)
{
    StartSerialisation();
    ParticleLODKey key = Key(0.5f, 2.0f, 0.25f);
    int32_t result = 0;
    const Bytes written = WriteObject(key, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    const Bytes section = DefaultSection(written);
    ASSERT_EQ(section.size(), 12u);
    const float expected[3] = {0.5f, 2.0f, 0.25f};
    for (int i = 0; i < 3; ++i)
    {
        float stored = 0.0f;
        std::memcpy(&stored, section.data() + 4 * i, 4);
        EXPECT_EQ(stored, expected[i]) << i;
    }

    ParticleLODKey back = Key(9, 9, 9);
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    ExpectKey(back, 0.5f, 2.0f, 0.25f);

    // A stream cut inside the key does not read as a whole key.
    ParticleLODKey cut = Key(9, 9, 9);
    EXPECT_NE(ReadObject(WithDefaultSectionCut(written, 6), cut), eMetaOp_Succeed);
}
} // namespace
