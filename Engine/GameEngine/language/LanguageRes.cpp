#include "language/LanguageRes.h"

#include <cmath>

#include "language/LineLength.h"
#include "language/LipSync2.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "sound/SoundWaveLengths.h"

namespace
{
constexpr float kLengthOverrideEpsilon = 1e-6f;

const String& EmptyLineText()
{
    static const String sEmpty;
    return sEmpty;
}

template <class T>
Handle<T> HandleNamedAfterID(uint32_t id)
{
    const char* extension = GetMetaClassDescription<T>()->mpExt;
    return Handle<T>::HandleFromName(Symbol(String::Format("%u.%s", id, extension != nullptr ? extension : "")));
}
} // namespace

LanguageRes::LanguageRes(const LanguageRes& other)
    : mResName(other.mResName), mID(other.mID), mIDAlias(other.mIDAlias), mhAnimation(other.mhAnimation),
      mhVoiceData(other.mhVoiceData), mLocalData(other.mLocalData), mLengthOverride(other.mLengthOverride),
      mResolvedLocalData(other.mResolvedLocalData), mRecordingStatus(other.mRecordingStatus), mFlags(other.mFlags)
{
}

LanguageRes& LanguageRes::operator=(const LanguageRes& other)
{
    if (this == &other)
        return *this;
    mResName = other.mResName;
    mID = other.mID;
    mIDAlias = other.mIDAlias;
    mhAnimation = other.mhAnimation;
    mhVoiceData = other.mhVoiceData;
    mLocalData = other.mLocalData;
    mLengthOverride = other.mLengthOverride;
    mResolvedLocalData = other.mResolvedLocalData;
    mRecordingStatus = other.mRecordingStatus;
    mFlags = other.mFlags;
    return *this;
}

LanguageRes::~LanguageRes()
{
    DetachHandleObjectInfo();
}

LanguageResLocal* LanguageRes::GetLocalData(const LocalizeInfo& selector)
{
    if (mFlags.Test(kFlag_ResolvedLocalData))
        return &mResolvedLocalData;
    LanguageResLocal* best = nullptr;
    int32_t bestScore = -1;
    for (int32_t i = 0; i < mLocalData.GetSize(); ++i)
    {
        const int32_t score = mLocalData[i].mLocalInfo.MatchScore(selector);
        if (score > bestScore)
        {
            best = &mLocalData[i];
            bestScore = score;
        }
    }
    return best;
}

LanguageResLocal* LanguageRes::FindLocalData(const LocalizeInfo& selector)
{
    if (mFlags.Test(kFlag_ResolvedLocalData))
        return mResolvedLocalData.mLocalInfo.mFlags.mFlags == selector.mFlags.mFlags ? &mResolvedLocalData : nullptr;
    for (int32_t i = 0; i < mLocalData.GetSize(); ++i)
    {
        if (mLocalData[i].mLocalInfo.mFlags.mFlags == selector.mFlags.mFlags)
            return &mLocalData[i];
    }
    return nullptr;
}

LanguageResLocal* LanguageRes::GetOrCreateLocalData(const LocalizeInfo& selector, bool create)
{
    LanguageResLocal* local = FindLocalData(selector);
    if (local != nullptr || !create || mFlags.Test(kFlag_ResolvedLocalData))
        return local;
    local = mLocalData.AddDefault();
    if (local != nullptr)
        local->mLocalInfo = selector;
    return local;
}

const String& LanguageRes::GetText(const LocalizeInfo& selector)
{
    const LanguageResLocal* local = GetLocalData(selector);
    return local != nullptr ? local->mText : EmptyLineText();
}

const String& LanguageRes::GetPrefix(const LocalizeInfo& selector)
{
    const LanguageResLocal* local = GetLocalData(selector);
    return local != nullptr ? local->mPrefix : EmptyLineText();
}

uint32_t LanguageRes::DefaultNameID(bool aliasOnlyWhenDifferent) const
{
    if (mIDAlias != 0 && (!aliasOnlyWhenDifferent || mIDAlias != mID))
        return mIDAlias;
    return mID;
}

Handle<Animation> LanguageRes::GetAnimation() const
{
    if (mFlags.Test(eFlag_NoAnim))
        return Handle<Animation>();
    if (!mhAnimation.IsEmpty())
        return mhAnimation;
    return HandleNamedAfterID<Animation>(DefaultNameID(true));
}

Handle<SoundData> LanguageRes::GetVoiceHandle(bool checkExists) const
{
    if (!mhVoiceData.IsEmpty())
        return mhVoiceData;
    Handle<SoundData> voice = HandleNamedAfterID<SoundData>(DefaultNameID(false));
    if (checkExists && voice.GetObject() == nullptr)
        return Handle<SoundData>();
    return voice;
}

float LanguageRes::GetVoiceLength() const
{
    Handle<SoundData> voice = GetVoiceHandle(true);
    SoundData* sound = voice.GetObject();
    return sound != nullptr ? sound->GetLength() : 0.0f;
}

float LanguageRes::EstimateLengthFromText(const LocalizeInfo& selector)
{
    const LanguageResLocal* local = GetLocalData(selector);
    return EstimateLineLengthFromText(local != nullptr ? local->mText.length() : 0);
}

void LanguageRes::UpdateLengthOverride(const LocalizeInfo& selector)
{
    const LanguageResLocal* local = GetLocalData(selector);
    if (local == nullptr || !mFlags.Test(eFlag_IsSilent) || std::fabs(mLengthOverride) > kLengthOverrideEpsilon)
        return;
    float length = 0.0f;
    if (FindSilentLineLength(local->mText, local->mPrefix, length) && length > 0.0f)
        mLengthOverride = length;
}

float LanguageRes::GetLength(const LocalizeInfo& selector, bool withLineBuffers)
{
    UpdateLengthOverride(selector);
    if (mLengthOverride > 0.0f)
        return mLengthOverride;
    float length =
        !mhVoiceData.IsEmpty() ? GetWaveLength(mhVoiceData.GetObjectName()) : GetVoiceWaveLength(DefaultNameID(false));
    if (!(length > 0.0f))
        length = !GetVoiceHandle(true).IsEmpty() ? GetVoiceLength() : EstimateLengthFromText(selector);
    if (withLineBuffers && LipSync2::AreLineBuffersEnabled())
        length += LipSync2::GetLineBufferTimeA() + LipSync2::GetLineBufferTimeB();
    return length;
}

void LanguageRes::Clear()
{
    mID = 0;
    mIDAlias = 0;
    mFlags = Flags();
    mRecordingStatus.mVal = 0;
    mLengthOverride = 0.0f;
    mResolvedLocalData.mPrefix.clear();
    mResolvedLocalData.mText.clear();
    mResolvedLocalData.mLocalInfo.mFlags = Flags();
    mhAnimation.Clear();
    mhVoiceData.Clear();
    mLocalData.Truncate(0);
    DetachHandleObjectInfo();
}

void LanguageRes::AttachHandleObjectInfo(HandleObjectInfo* pRecord)
{
    if (pRecord == mpHandleObjectInfo)
        return;
    DetachHandleObjectInfo();
    if (pRecord == nullptr)
        return;
    pRecord->AddReference();
    pRecord->SetNonPurgable(true);
    mpHandleObjectInfo = pRecord;
}

void LanguageRes::DetachHandleObjectInfo()
{
    HandleObjectInfo* record = mpHandleObjectInfo;
    if (record == nullptr)
        return;
    mpHandleObjectInfo = nullptr;
    record->SetNonPurgable(false);
    if (record->GetObject() == this)
    {
        record->SetObject(nullptr);
        record->MarkForLoad();
    }
    record->ReleaseReference();
}
