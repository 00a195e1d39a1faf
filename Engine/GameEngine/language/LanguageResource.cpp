#include "language/LanguageResource.h"

#include "language/LineLength.h"
#include "meta/MetaClassDescription.h"

Symbol LanguageResource::NameForID(int32_t id)
{
    return Symbol(String::Format("%d.langres", id));
}

void LanguageResource::SetID(int32_t id)
{
    mId = id;
    mbLengthKnown = false;
    mName = NameForID(id);
}

void LanguageResource::SetText(const String& text)
{
    mText = text;
    mbLengthKnown = false;
    mText.ReplaceAll(String("\r\n"), String("\n"));
    mText.ReplaceAll(String("\r"), String("\n"));
    mText.Trim();
}

Handle<Animation> LanguageResource::GetAnimationHandle() const
{
    if (mbNoAnim)
        return Handle<Animation>();
    if (!mhAnimation.IsEmpty())
        return mhAnimation;
    const char* extension = GetMetaClassDescription<Animation>()->mpExt;
    return Handle<Animation>::HandleFromName(Symbol(String::Format("%d.%s", mId, extension ? extension : "")));
}

Handle<SoundData> LanguageResource::GetVoiceHandle() const
{
    if (!mhVoiceData.IsEmpty())
        return mhVoiceData;
    const char* extension = GetMetaClassDescription<SoundData>()->mpExt;
    Handle<SoundData> voice =
        Handle<SoundData>::HandleFromName(Symbol(String::Format("%d.%s", mId, extension ? extension : "")));
    return voice.GetObject() != nullptr ? voice : mhVoiceData;
}

float LanguageResource::GetLength()
{
    if (mFlags.Test(eFlag_IsSilent) && !mbLengthKnown)
    {
        mCachedLength = -1.0f;
        FindSilentLineLength(mText, mPrefix, mCachedLength);
        mbLengthKnown = true;
    }
    if (mCachedLength > 0.0f)
        return mCachedLength;
    Handle<SoundData> voice = GetVoiceHandle();
    if (SoundData* sound = voice.IsEmpty() ? nullptr : voice.GetObject())
        return sound->GetLength();
    return EstimateLineLengthFromText(mText.length());
}
