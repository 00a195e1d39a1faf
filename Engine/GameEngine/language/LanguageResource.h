#pragma once

// LanguageResource: one line of the older language database, by integer id: the speaker prefix,
// the text, the animation and voice that go with it, and how it is shown. Lines live inside their
// database; as resources they are named after their id ("<id>.langres").

#include <cstdint>

#include "animation/Animation.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "language/LineFlags.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "sound/SoundData.h"

class AttachToControllerInfo;

class LanguageResource
{
public:
    // The named bits of mFlags.
    using enum LineFlags::Bit;

    int32_t mId = 0;
    String mPrefix;
    String mText;
    Handle<Animation> mhAnimation;
    Handle<SoundData> mhVoiceData;
    bool mShared = false;
    bool mAllowSharing = true;
    bool mbNoAnim = false;
    // Described but never stored: a plain pointer whose counting does nothing.
    Ptr<PtrBase> mpLipsyncAnimation;
    Flags mFlags;

    int32_t GetID() const { return mId; }
    // Stores the id and names the line after it.
    void SetID(int32_t id);
    // The Symbol of "<id>.langres"; empty until an id is set (or read).
    Symbol GetName() const { return mName; }
    // Stores the text with every line break as "\n", without white space at either end.
    void SetText(const String& text);
    // The line's animation: none when mbNoAnim is set, else mhAnimation when it names one, else
    // the animation named "<id>.anm" (whether it exists or not).
    Handle<Animation> GetAnimationHandle() const;
    // The line's voice: mhVoiceData when it names one, else the sound named "<id>.wav" when it can
    // be loaded, else the empty handle.
    Handle<SoundData> GetVoiceHandle() const;
    void SetAnimation(const Handle<Animation>& animation)
    {
        mhAnimation = animation;
        mbLengthKnown = false;
    }
    void SetVoiceData(const Handle<SoundData>& voice)
    {
        mhVoiceData = voice;
        mbLengthKnown = false;
    }
    void SetShared(bool shared)
    {
        mShared = shared;
        mbLengthKnown = false;
    }
    // The three stored bools as one word, one byte each in stored order (mShared, mAllowSharing,
    // mbNoAnim): a byte that is not 0 sets its bool.
    void SetFlagsValue(uint32_t value)
    {
        mShared = (value & 0xFF) != 0;
        mAllowSharing = (value & 0xFF00) != 0;
        mbNoAnim = (value & 0xFF0000) != 0;
        mbLengthKnown = false;
    }

    // Seconds: a silent line's acting command's "linelength" (found once, until a setter runs),
    // else the voice's length, else the text's estimate.
    float GetLength();
    // Plays the line on the controller chore playback made for it (the attach operation): 1 when
    // set up, 2 when the record lacks an agent instance or controller.
    int32_t AddToChore(AttachToControllerInfo& context);

    // The name of a line resource with the id.
    static Symbol NameForID(int32_t id);

private:
    // Not stored.
    Symbol mName;
    float mCachedLength = -1.0f;
    bool mbLengthKnown = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageResource>)
{
    return "LanguageResource";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageResource>();

// Start-up: builds the descriptions of LanguageResource and of its typed handle.
void RegisterLanguageResourceTypes();
