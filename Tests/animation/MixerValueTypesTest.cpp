// What the mixing layer adds to the value types' descriptions: mixers (7), computed values (48) and
// the interpolation of the basic types (12), also on script enumerations described at run time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MixerTestSupport.h"
#include "animation/MixerValueTypes.h"
#include "core/math/Transform.h"
#include "meta/MetaOperations.h"
#include "script/functions/EngineControlScriptFunctions.h"

#include "lua.hpp"

namespace
{

template <class T>
MetaClassDescription* TypeOf()
{
    return GetMetaClassDescription<T>();
}

TEST(MixerValueTypesTest, EveryMixedTypeMakesItsOwnMixer)
{
    MetaClassDescription* (*const types[])() = {
        &TypeOf<Vector2>,
        &TypeOf<Vector3>,
        &TypeOf<Vector4>,
        &TypeOf<Quaternion>,
        &TypeOf<float>,
        &TypeOf<int32_t>,
        &TypeOf<bool>,
        &TypeOf<String>,
        &TypeOf<Symbol>,
        &TypeOf<Color>,
        &TypeOf<AnimOrChore>,
        &TypeOf<PhonemeKey>,
        &TypeOf<Polar>,
        &TypeOf<SoundEventName<0>>,
        &TypeOf<SoundEventName<2>>,
        &TypeOf<SoundEventName<1>>,
        &TypeOf<Transform>,
        &TypeOf<LocationInfo>,
    };
    for (MetaClassDescription* (*type)() : types)
    {
        MetaClassDescription* d = type();
        EXPECT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr) << d->GetName().c_str();
        EXPECT_NE(d->GetOperation(eMetaOpId_CreateComputedValue), nullptr) << d->GetName().c_str();
        AnimationMixerBase* mixer = CreateAnimationMixer(d);
        ASSERT_NE(mixer, nullptr) << d->GetName().c_str();
        EXPECT_EQ(mixer->GetValueClassDescription(), d);
        EXPECT_EQ(mixer->AsMixerBase(), mixer);
        EXPECT_NE(mixer->GetMetaClassDescription(), nullptr);
        EXPECT_EQ(mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount, 0);
        delete mixer;

        // Only mode 0 makes a mixer; the operation succeeds either way.
        CreateAnimMixerParams other;
        other.mMode = 1;
        EXPECT_EQ(PerformMetaOperation(nullptr, d, nullptr, eMetaOpId_CreateAnimMixer, nullptr, &other),
                  eMetaOp_Succeed);
        EXPECT_EQ(other.mpResult, nullptr);
    }
    // A type without the operation gets none.
    EXPECT_EQ(CreateAnimationMixer(GetMetaClassDescription<uint64_t>()), nullptr);
}

TEST(MixerValueTypesTest, MixerDescriptionHasTheBaseMember)
{
    MetaClassDescription* d = GetMetaClassDescription<AnimationMixer<float>>();
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_AnimationValueInterfaceBase");
    EXPECT_EQ(d->mpFirstMember->mOffset, 0);
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<AnimationValueInterfaceBase>());
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(AnimationMixerBase)));
    EXPECT_EQ(sizeof(AnimationMixer<Quaternion>), sizeof(AnimationMixerBase));

    void* made = d->mpVTable->mpNew();
    ASSERT_NE(made, nullptr);
    void* object = made;
    MetaClassDescription* concrete = GetMetaClassDescription<AnimationValueInterfaceBase>();
    d->mpVTable->mpCastToConcreteObject(&object, &concrete);
    EXPECT_EQ(concrete, d);
    d->mpVTable->mpDelete(made);
}

template <class T>
T Interpolated(T value, const T& other, float t)
{
    InterpolateParams request{t, &other};
    EXPECT_EQ(
        PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_Interpolate, nullptr, &request),
        eMetaOp_Succeed);
    return value;
}

TEST(MixerValueTypesTest, InterpolateMovesTowardTheOther)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // int32: 10 + trunc(0.5 x -5); uint32: 10 + trunc(0.5 x -6), the difference signed.
    EXPECT_EQ(Interpolated<int32_t>(10, 5, 0.5f), 10 - 2);
    EXPECT_EQ(Interpolated<uint32_t>(10, 4, 0.5f), 10u - 3u);
    EXPECT_EQ(Interpolated<float>(1.0f, 3.0f, 0.25f), 1.0f + 0.25f * 2.0f);
    EXPECT_EQ(Interpolated(Vector3(0, 2, 4), Vector3(4, 2, 0), 0.5f), Vector3(2, 2, 2));

    struct SwitchCase
    {
        float mT;
        bool mTakesOther;
    };
    for (const SwitchCase c : {SwitchCase{0.5f, true}, SwitchCase{0.4999f, false}, SwitchCase{nan, true},
                               SwitchCase{1.0f, true}, SwitchCase{-1.0f, false}})
    {
        EXPECT_EQ(Interpolated(String("from"), String("to"), c.mT), String(c.mTakesOther ? "to" : "from")) << c.mT;
        EXPECT_EQ(Interpolated(false, true, c.mT), c.mTakesOther) << c.mT;
    }

    const Quaternion turn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    Quaternion half;
    Slerp(half, Quaternion(), turn, 0.5f);
    EXPECT_EQ(Interpolated(Quaternion(), turn, 0.5f), half);
    const Transform moved = Interpolated(Transform(), Transform(turn, Vector3(2, 0, 0)), 0.5f);
    EXPECT_EQ(moved.mRot, half);
    EXPECT_EQ(moved.mTrans, Vector3(1, 0, 0));
    // Types without Interpolate keep their default.
    EXPECT_EQ(GetMetaClassDescription<Vector2>()->GetOperation(eMetaOpId_Interpolate), nullptr);
}

int CountOperations(MetaClassDescription* d, int32_t id)
{
    int count = 0;
    for (MetaOperationDescription* op = d->mMetaOperationsList; op != nullptr; op = op->mpNext)
        count += op->id == id ? 1 : 0;
    return count;
}

TEST(MixerValueTypesTest, RegistrarsRunTwiceAddNothing)
{
    RegisterCreateAnimMixerOperations();
    RegisterMixerOp12();
    RegisterMixerTypeOps();
    for (MetaClassDescription* d : {TypeOf<float>(), TypeOf<String>(), TypeOf<Quaternion>()})
    {
        EXPECT_EQ(CountOperations(d, eMetaOpId_CreateAnimMixer), 1) << d->GetName().c_str();
        EXPECT_EQ(CountOperations(d, eMetaOpId_Interpolate), 1) << d->GetName().c_str();
        EXPECT_EQ(CountOperations(d, eMetaOpId_CreateComputedValue), 1) << d->GetName().c_str();
    }
}

TEST(MixerValueTypesTest, ComputedValueStartsFromTheInitialValue)
{
    const float initial = 2.5f;
    CreateComputedValueParams request;
    request.mpInitialValue = &initial;
    EXPECT_EQ(PerformMetaOperation(nullptr, TypeOf<float>(), nullptr, eMetaOpId_CreateComputedValue, nullptr, &request),
              eMetaOp_Succeed);
    ASSERT_NE(request.mpResult, nullptr);
    EXPECT_EQ(*static_cast<float*>(request.mpResult->GetValue()), 2.5f);
    EXPECT_EQ(request.mpResult->GetContribution(), 0.0f);
    delete request.mpResult;
}

TEST(MixerValueTypesTest, ScriptEnumerationsGetAMixerAndComputedValue)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "Mixer Mood");
    lua_pushstring(L, "Calm");
    lua_pushstring(L, "Angry");
    luaScriptEnumSetValues(L);
    lua_close(L);

    MetaClassDescription* d = FindMetaClassDescription(Symbol("ScriptEnum:MixerMood"));
    ASSERT_NE(d, nullptr);
    // The text operations first, then the mixers'.
    std::vector<int32_t> ids;
    for (MetaOperationDescription* op = d->mMetaOperationsList; op != nullptr; op = op->mpNext)
        ids.push_back(op->id);
    for (int32_t id : {eMetaOpId_Equivalence, eMetaOpId_ToString, eMetaOpId_FromString, eMetaOpId_CreateAnimMixer,
                       eMetaOpId_CreateComputedValue})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;

    AnimationMixerBase* mixer = CreateAnimationMixer(d);
    ASSERT_NE(mixer, nullptr);
    Ptr<PlaybackController> controller = MakePlayingController(1);
    AddMixerChild(*mixer, controller.Get(), OwnedValue(ScriptEnum{String("Angry")}));
    ComputedValue<ScriptEnum> out;
    const float weight = 1.0f;
    mixer->ComputeValue(&out, nullptr, 0.0f, &weight);
    EXPECT_EQ(out.mValue.mCurValue, String("Angry"));
    delete mixer;
    PlaybackController::FlushDeleted();

    // Its computed value starts from the initial value, as every other type's does.
    const ScriptEnum initial{String("Calm")};
    CreateComputedValueParams request;
    request.mpInitialValue = &initial;
    PerformMetaOperation(nullptr, d, nullptr, eMetaOpId_CreateComputedValue, nullptr, &request);
    ASSERT_NE(request.mpResult, nullptr);
    EXPECT_EQ(static_cast<ScriptEnum*>(request.mpResult->GetValue())->mCurValue, String("Calm"));
    delete request.mpResult;
}

} // namespace
