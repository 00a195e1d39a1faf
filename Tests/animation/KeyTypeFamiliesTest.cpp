// The key types whose families came last: polar values, sound event names, font and phoneme table
// handles, and the named segment helpers every spline goes through.

#include <cmath>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "TypedSamplingCases.h"
#include "animation/CompressedPathInfoKey.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"

namespace
{

TEST(KeyTypeFamiliesTest, SegmentHelpersGiveTheWorkedSplineValues)
{
    // Keys 0 knot, 10 smooth, 0 knot at t = 0, 1, 2: segment 0 has P0 = -10 and P3 = 0.
    EXPECT_FLOAT_EQ(EvaluateSegment<float>(-10.0f, 0.0f, 10.0f, 0.0f, 0.5f), 6.25f);
    EXPECT_FLOAT_EQ(EvaluateSegmentDerivative<float>(-10.0f, 0.0f, 10.0f, 0.0f, 0.5f), 12.5f);
    const Symbol first("first");
    EXPECT_EQ(EvaluateSegment<Symbol>(first, Symbol("b"), Symbol("c"), Symbol("d"), 0.9f), first);
    // Outside [0, 1] the parameter is clamped.
    EXPECT_FLOAT_EQ(EvaluateSegment<float>(-10.0f, 0.0f, 10.0f, 0.0f, 7.0f), 10.0f);
}

bool PolarsEqual(const Polar& a, const Polar& b)
{
    return a.mR == b.mR && a.mTheta == b.mTheta && a.mPhi == b.mPhi;
}

TEST(KeyTypeFamiliesTest, PolarBlendsItsThreeFloats)
{
    const Polar a{2.0f, 0.5f, -1.0f};
    const Polar b{4.0f, 1.5f, 1.0f};
    const Polar zero{0.0f, 0.0f, 0.0f};
    const std::vector<TypedSamplingCase<Polar>> cases = {
        {"knot",
         {{0, a, eTangentKnot}, {2, b, eTangentKnot}},
         0.5f,
         Polar{a.mR + (b.mR - a.mR) * 0.25f, a.mTheta + (b.mTheta - a.mTheta) * 0.25f,
               a.mPhi + (b.mPhi - a.mPhi) * 0.25f},
         Polar{(b.mR - a.mR) * 0.5f, (b.mTheta - a.mTheta) * 0.5f, (b.mPhi - a.mPhi) * 0.5f},
         true},
        {"stepped", {{0, a, eTangentStepped}, {2, b, eTangentKnot}}, 1.0f, a, zero, false},
        {"empty", {}, 0.0f, zero, zero, false},
    };
    CheckTypedCases(cases, PolarsEqual);
    EXPECT_TRUE(PolarsEqual(Polar(), Polar{1.0f, 0.0f, 0.0f}));

    KeyframedValue<Polar> track;
    track.mFlags.Set(eAnimValue_Additive);
    FillTrack<Polar>(track, {{0, a, eTangentKnot}});
    EXPECT_TRUE(PolarsEqual(SampleTrack(track, 0.0f, 0.25f).mAdditiveValue, a)) << "additive polar values are unscaled";
}

TEST(KeyTypeFamiliesTest, PolarTextFormAndEquivalence)
{
    MetaClassDescription* d = GetMetaClassDescription<Polar>();
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mR");
    EXPECT_STREQ(d->mpFirstMember->mpNextMember->mpName, "mTheta");
    EXPECT_STREQ(d->mpFirstMember->mpNextMember->mpNextMember->mpName, "mPhi");

    Polar p{1.5f, -2.25f, 3.0f};
    String text;
    ASSERT_EQ(PerformMetaOperation(&p, d, nullptr, eMetaOpId_ToString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_STREQ(text.c_str(), String::Format("%f,%f,%f", 1.5, -2.25, 3.0).c_str());

    struct TextCase
    {
        const char* mpText;
        Polar mExpected;
    };
    const TextCase texts[] = {
        {"0.5,6,-7", {0.5f, 6.0f, -7.0f}},
        {"2,3", {2.0f, 3.0f, 3.0f}}, // no further comma: the last text is read again
        {"4", {4.0f, 4.0f, 4.0f}},
    };
    for (const TextCase& c : texts)
    {
        Polar read;
        String in(c.mpText);
        EXPECT_EQ(PerformMetaOperation(&read, d, nullptr, eMetaOpId_FromString, nullptr, &in), eMetaOp_Succeed);
        EXPECT_TRUE(PolarsEqual(read, c.mExpected)) << c.mpText;
    }

    struct EqualCase
    {
        Polar mOther;
        bool mEqual;
    };
    const Polar base{1.0f, 0.0f, 0.0f};
    const EqualCase equal[] = {
        {{1.0f, 0.0f, 0.0f}, true},
        {{1.0f, 0.0f, 1e-6f}, true},
        {{1.0f, 5e-6f, 0.0f}, false},
        {{1.001f, 0.0f, 0.0f}, false},
    };
    for (const EqualCase& c : equal)
    {
        Polar left = base;
        MetaOperationEquivalence record;
        record.mpOther = const_cast<Polar*>(&c.mOther);
        EXPECT_EQ(PerformMetaOperation(&left, d, nullptr, eMetaOpId_Equivalence, nullptr, &record), eMetaOp_Succeed);
        EXPECT_EQ(record.mbEqual, c.mEqual) << c.mOther.mTheta << " " << c.mOther.mPhi << " " << c.mOther.mR;
    }
}

template <int N>
SoundEventName<N> EventNamed(const char* guid, const char* display)
{
    SoundEventName<N> name;
    name.mEventGuid = Symbol(guid);
    name.mEventDisplayName = Symbol(display);
    return name;
}

bool SameNames(const SoundEventNameBase& a, const SoundEventNameBase& b)
{
    return a.mEventGuid == b.mEventGuid && a.mEventDisplayName == b.mEventDisplayName && a.mKind == b.mKind;
}

TEST(KeyTypeFamiliesTest, SoundEventNamesSwitchAtTheMiddleAndSplinesShowTheFirstPoint)
{
    using Name = SoundEventName<2>;
    const Name a = EventNamed<2>("a-guid", "A");
    const Name b = EventNamed<2>("b-guid", "B");
    const Name before = EventNamed<2>("before", "Before");
    const std::vector<TypedSamplingCase<Name>> cases = {
        {"knot early", {{0, a, eTangentKnot}, {1, b, eTangentKnot}}, 0.25f, a, a, true},
        {"knot late", {{0, a, eTangentKnot}, {1, b, eTangentKnot}}, 0.75f, b, a, true},
        {"smooth shows P0",
         {{0, before, eTangentKnot}, {1, a, eTangentSmooth}, {2, b, eTangentSmooth}},
         1.75f,
         before,
         before,
         true},
        {"empty", {}, 0.0f, Name(), Name(), false},
    };
    CheckTypedCases(cases, SameNames);
    EXPECT_EQ(Name().mKind, 2);
    EXPECT_EQ(SoundEventName<0>().mKind, 0);
    EXPECT_EQ(SoundEventName<1>().mKind, 1);
}

TEST(KeyTypeFamiliesTest, SoundEventNamesCompareByIdAndRoundTrip)
{
    for (MetaClassDescription* d :
         {GetMetaClassDescription<SoundEventName<0>>(), GetMetaClassDescription<SoundEventName<1>>(),
          GetMetaClassDescription<SoundEventName<2>>()})
    {
        SCOPED_TRACE(d->GetName().c_str());
        ASSERT_NE(d->mpFirstMember, nullptr);
        EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_SoundEventNameBase");
        SoundEventName<1> left = EventNamed<1>("same", "One");
        const SoundEventName<1> sameId = EventNamed<1>("same", "Other");
        const SoundEventName<1> otherId = EventNamed<1>("other", "One");
        for (const auto* other : {&sameId, &otherId})
        {
            MetaOperationEquivalence record;
            record.mpOther = const_cast<SoundEventName<1>*>(other);
            EXPECT_EQ(PerformMetaOperation(&left, d, nullptr, eMetaOpId_Equivalence, nullptr, &record),
                      eMetaOp_Succeed);
            EXPECT_EQ(record.mbEqual, other == &sameId);
        }
    }
    EXPECT_STREQ(GetMetaClassDescription<SoundEventName<1>>()->GetName().c_str(), "SoundEventName<1>");
    EXPECT_STREQ(GetMetaClassDescription<KeyframedValue<SoundEventName<0>>>()->GetName().c_str(),
                 "KeyframedValue<SoundEventName<0>>");

    KeyframedValue<SoundEventName<1>> track;
    FillTrack<SoundEventName<1>>(
        track, {{0, EventNamed<1>("g1", "One"), eTangentKnot}, {1, EventNamed<1>("g2", "Two"), eTangentSmooth}});
    ExpectRoundTrips(track, [&](KeyframedValue<SoundEventName<1>>& copy, const char* stream) {
        SCOPED_TRACE(stream);
        ASSERT_EQ(copy.mSamples.GetSize(), 2);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(SameNames(copy.mSamples[i].mValue, track.mSamples[i].mValue)) << i;
    });
}

TEST(KeyTypeFamiliesTest, FontAndPhonemeTableHandlesNameTheirResourceTypes)
{
    struct Case
    {
        MetaClassDescription* mpHandle;
        MetaClassDescription* mpResource;
        const char* mpHandleName;
        const char* mpExtension;
    };
    const Case cases[] = {
        {GetMetaClassDescription<Handle<Font>>(), GetMetaClassDescription<Font>(), "Handle<Font>", "font"},
        {GetMetaClassDescription<Handle<PhonemeTable>>(), GetMetaClassDescription<PhonemeTable>(),
         "Handle<PhonemeTable>", "ptable"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.mpHandle->GetName().c_str(), c.mpHandleName);
        EXPECT_STREQ(c.mpResource->mpExt, c.mpExtension);
        EXPECT_EQ(FindMetaClassDescriptionByExtension(c.mpExtension), c.mpResource);
    }
    EXPECT_TRUE(GetMetaClassDescription<Font>()->mFlags & MetaClassDescription::eFlag_RenderResource);

    const Handle<Font> first = Handle<Font>::HandleFromName(Symbol("first.font"));
    const Handle<Font> second = Handle<Font>::HandleFromName(Symbol("second.font"));
    const auto sameRecord = [](const Handle<Font>& a, const Handle<Font>& b) {
        return a.GetHandleObjectInfo() == b.GetHandleObjectInfo();
    };
    const std::vector<TypedSamplingCase<Handle<Font>>> handleCases = {
        {"knot just inside", {{0, first, eTangentKnot}, {1, second, eTangentKnot}}, 0.01f, second, first, true},
        {"smooth gives P3", {{0, first, eTangentSmooth}, {1, second, eTangentSmooth}}, 0.5f, second, second, true},
    };
    CheckTypedCases(handleCases, sameRecord);

    KeyframedValue<Handle<PhonemeTable>> tables;
    FillTrack<Handle<PhonemeTable>>(tables,
                                    {{0, Handle<PhonemeTable>::HandleFromName(Symbol("lips.ptable")), eTangentKnot}});
    ExpectRoundTrips(tables, [&](KeyframedValue<Handle<PhonemeTable>>& copy, const char* stream) {
        SCOPED_TRACE(stream);
        ASSERT_EQ(copy.mSamples.GetSize(), 1);
        EXPECT_EQ(copy.mSamples[0].mValue.GetObjectName(), Symbol("lips.ptable"));
    });
}

TEST(KeyTypeFamiliesTest, PathInfoKeyDefaultsMembersAndStoredForm)
{
    using PathInfoKey = CompressedPathInfoKey;
    const PathInfoKey fresh;
    EXPECT_EQ(fresh.mFocusAgentName, Symbol());
    EXPECT_EQ(fresh.mFocusAgentBoneName, Symbol());
    EXPECT_EQ(fresh.mFocusAgentOffset.x, 0.0f);
    EXPECT_EQ(fresh.mFocusAgentOffset.y, 0.0f);
    EXPECT_EQ(fresh.mFocusAgentOffset.z, 0.0f);
    EXPECT_EQ(fresh.mfDampingFactor, 12.5f);

    MetaClassDescription* d = GetMetaClassDescription<PathInfoKey>();
    EXPECT_STREQ(d->GetName().c_str(), "CompressedPathBlockingValue::CompressedPathInfoKey");
    const char* const names[] = {"mFocusAgentName", "mFocusAgentBoneName", "mFocusAgentOffset", "mfDampingFactor"};
    MetaMemberDescription* member = d->mpFirstMember;
    for (const char* name : names)
    {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_STREQ(member->mpName, name);
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);

    PathInfoKey key;
    key.mFocusAgentName = Symbol("Hero");
    key.mFocusAgentBoneName = Symbol("head");
    key.mFocusAgentOffset = Vector3(1, -2, 3.5f);
    key.mfDampingFactor = 4.0f;
    ExpectRoundTrips(key, [&](PathInfoKey& copy, const char* stream) {
        SCOPED_TRACE(stream);
        EXPECT_EQ(copy.mFocusAgentName, key.mFocusAgentName);
        EXPECT_EQ(copy.mFocusAgentBoneName, key.mFocusAgentBoneName);
        EXPECT_EQ(copy.mFocusAgentOffset.x, key.mFocusAgentOffset.x);
        EXPECT_EQ(copy.mFocusAgentOffset.y, key.mFocusAgentOffset.y);
        EXPECT_EQ(copy.mFocusAgentOffset.z, key.mFocusAgentOffset.z);
        EXPECT_EQ(copy.mfDampingFactor, key.mfDampingFactor);
    });
}

} // namespace
