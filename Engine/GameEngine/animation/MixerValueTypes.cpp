#include "animation/MixerValueTypes.h"

#include <iterator>

#include "animation/AnimationMixerInstantiations.h"
#include "animation/SkeletonPoseMixer.h"
#include "animation/VertexSampleMixer.h"
#include "core/math/Transform.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "script/lua/ScriptEnum.h"

namespace
{
// --- CreateAnimMixer --------------------------------------------------------------------------------

template <class T>
int32_t CreateMixerOperation(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<CreateAnimMixerParams*>(pUserData);
    if (request != nullptr)
        request->mpResult = request->mMode == 0 ? new AnimationMixer<T>() : nullptr;
    return eMetaOp_Succeed;
}

// --- Interpolate ------------------------------------------------------------------------------------

template <class T>
T InterpolateValue(const T& value, const T& other, float t);

template <class T>
requires std::is_same_v<T, String> || std::is_same_v<T, bool> T InterpolateValue(const T& value, const T& other,
                                                                                 float t)
{
    return t < 0.5f ? value : other;
}
template <>
int32_t InterpolateValue(const int32_t& value, const int32_t& other, float t)
{
    const float difference = static_cast<float>(static_cast<int64_t>(other) - value);
    return WrapToInt32(value + static_cast<int64_t>(TruncateToInt32(t * difference)));
}
template <>
uint32_t InterpolateValue(const uint32_t& value, const uint32_t& other, float t)
{
    const float difference = static_cast<float>(static_cast<int32_t>(other - value));
    return value + static_cast<uint32_t>(TruncateToInt32(t * difference));
}
template <>
float InterpolateValue(const float& value, const float& other, float t)
{
    return value + t * (other - value);
}
template <>
Vector3 InterpolateValue(const Vector3& value, const Vector3& other, float t)
{
    return Vector3(InterpolateValue(value.x, other.x, t), InterpolateValue(value.y, other.y, t),
                   InterpolateValue(value.z, other.z, t));
}
template <>
Quaternion InterpolateValue(const Quaternion& value, const Quaternion& other, float t)
{
    Quaternion out;
    Slerp(out, value, other, t);
    return out;
}
template <>
Transform InterpolateValue(const Transform& value, const Transform& other, float t)
{
    return Transform(InterpolateValue(value.mRot, other.mRot, t), InterpolateValue(value.mTrans, other.mTrans, t));
}

template <class T>
int32_t InterpolateOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* request = static_cast<const InterpolateParams*>(pUserData);
    if (pObj != nullptr && request != nullptr && request->mpOther != nullptr)
    {
        T& value = *static_cast<T*>(pObj);
        value = InterpolateValue(value, *static_cast<const T*>(request->mpOther), request->mT);
    }
    return eMetaOp_Succeed;
}

// --- The tables ---------------------------------------------------------------------------------------

#define MIXER_OPERATION_ROW(T, FUNCTION)          \
    MetaOperationRow                              \
    {                                             \
        &GetMetaClassDescription<T>, &FUNCTION<T> \
    }

// The value types with a mixer, in registration order.
#define MIXER_REGISTERED_TYPES(X, FUNCTION)                                                                            \
    X(Vector2, FUNCTION), X(Vector3, FUNCTION), X(Vector4, FUNCTION), X(Quaternion, FUNCTION), X(Transform, FUNCTION), \
        X(float, FUNCTION), X(int32_t, FUNCTION), X(bool, FUNCTION), X(String, FUNCTION), X(Symbol, FUNCTION),         \
        X(Color, FUNCTION), X(AnimOrChore, FUNCTION), X(PhonemeKey, FUNCTION), X(Polar, FUNCTION),                     \
        X(SoundEventName<0>, FUNCTION), X(SoundEventName<2>, FUNCTION), X(SoundEventName<1>, FUNCTION),                \
        X(LocationInfo, FUNCTION), X(ScriptEnum, FUNCTION)

// Whole-skeleton poses and vertex samples have a mixer but no computed value made here.
const MetaOperationRow kCreateMixerRows[] = {MIXER_REGISTERED_TYPES(MIXER_OPERATION_ROW, CreateMixerOperation),
                                             MIXER_OPERATION_ROW(SkeletonPose, CreateMixerOperation),
                                             MIXER_OPERATION_ROW(QXPositionSample, CreateMixerOperation),
                                             MIXER_OPERATION_ROW(QXNormalSample, CreateMixerOperation)};
const MetaOperationRow kInterpolateRows[] = {
    MIXER_OPERATION_ROW(String, InterpolateOperation),     MIXER_OPERATION_ROW(bool, InterpolateOperation),
    MIXER_OPERATION_ROW(int32_t, InterpolateOperation),    MIXER_OPERATION_ROW(float, InterpolateOperation),
    MIXER_OPERATION_ROW(uint32_t, InterpolateOperation),   MIXER_OPERATION_ROW(Vector3, InterpolateOperation),
    MIXER_OPERATION_ROW(Quaternion, InterpolateOperation), MIXER_OPERATION_ROW(Transform, InterpolateOperation),
};

#define MIXER_COMPUTED_VALUE_REGISTRAR(T, UNUSED) &RegisterCreateComputedValueOp<T>
void (*const kCreateComputedValueRegistrars[])() = {MIXER_REGISTERED_TYPES(MIXER_COMPUTED_VALUE_REGISTRAR, )};

#undef MIXER_COMPUTED_VALUE_REGISTRAR
#undef MIXER_REGISTERED_TYPES
#undef MIXER_OPERATION_ROW

// Added to every script enumeration's description: it blends like the discrete types, on its text.
const ScriptEnumOperationRow kScriptEnumMixerOperations[] = {
    {eMetaOpId_CreateAnimMixer, &CreateMixerOperation<ScriptEnum>},
    {eMetaOpId_CreateComputedValue, &MetaOperation_CreateComputedValue<ScriptEnum>},
};

const MetaRegistrationRow kMixerRegistrars[] = {
    {6, &RegisterCreateAnimMixerOperations},
    {8, &RegisterMixerOp12},
    {12, &RegisterMixerTypeOps},
};
} // namespace

AnimationMixerBase* CreateAnimationMixer(MetaClassDescription* pValueType, int32_t mode)
{
    if (pValueType == nullptr)
        return nullptr;
    CreateAnimMixerParams request;
    request.mMode = mode;
    PerformMetaOperation(nullptr, pValueType, nullptr, eMetaOpId_CreateAnimMixer,
                         &MetaOperation_CreateAnimMixer_Default, &request);
    return request.mpResult;
}

void RegisterCreateAnimMixerOperations()
{
    static MetaOperationDescription sRecords[std::size(kCreateMixerRows)];
    RegisterOperationRows(eMetaOpId_CreateAnimMixer, sRecords, kCreateMixerRows);
}

void RegisterMixerOp12()
{
    static MetaOperationDescription sRecords[std::size(kInterpolateRows)];
    RegisterOperationRows(eMetaOpId_Interpolate, sRecords, kInterpolateRows);
}

void RegisterMixerTypeOps()
{
    for (void (*registrar)() : kCreateComputedValueRegistrars)
        registrar();
}

void ContributeMixerMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::OperationRegistrars, kMixerRegistrars);
}

void InstallMixerHooks()
{
    InstallMixerDirtyHook();
    SetScriptEnumExtraOperations(kScriptEnumMixerOperations,
                                 static_cast<int32_t>(std::size(kScriptEnumMixerOperations)));
}

void RemoveMixerHooks()
{
    RemoveMixerDirtyHook();
    SetScriptEnumExtraOperations(nullptr, 0);
}
