#pragma once

// LanguageRes: one localised line of a language database: its texts per language, the animation
// and voice that go with it, and how it is shown. Lines live inside their database, so the type
// makes no objects on the heap of its own.

#include <cstdint>

#include "animation/Animation.h"
#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "language/LanguageResName.h"
#include "language/LineFlags.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "resources/language/LanguageResLocal.h"
#include "resources/language/LocalizeInfo.h"
#include "sound/SoundData.h"

class AttachToControllerInfo;
class HandleObjectInfo;

class LanguageRes
{
public:
    // The named bits of mFlags.
    using enum LineFlags::Bit;

    LanguageResName mResName;
    uint32_t mID = 0;
    uint32_t mIDAlias = 0;
    Handle<Animation> mhAnimation;
    Handle<SoundData> mhVoiceData;
    DCArray<LanguageResLocal> mLocalData;
    float mLengthOverride = 0.0f;
    LanguageResLocal mResolvedLocalData;
    RecordingUtils::EnumRecordingStatus mRecordingStatus{};
    Flags mFlags;

    // Not stored: the record the line is attached to while one is.
    HandleObjectInfo* mpHandleObjectInfo = nullptr;

    // Flag 0x40: the local data are resolved, mResolvedLocalData is the only entry.
    static constexpr uint32_t kFlag_ResolvedLocalData = 0x40;

    LanguageRes() = default;
    LanguageRes(const LanguageRes& other);
    LanguageRes& operator=(const LanguageRes& other);
    ~LanguageRes();

    // The entry with the best match score for the selector (the earlier on a tie; another
    // language's entry rather than none); null without entries.
    LanguageResLocal* GetLocalData(const LocalizeInfo& selector);
    // The entry written for exactly the selector, or null.
    LanguageResLocal* FindLocalData(const LocalizeInfo& selector);
    LanguageResLocal* GetOrCreateLocalData(const LocalizeInfo& selector, bool create);
    // The best entry's text and prefix; the shared empty String without entries.
    const String& GetText(const LocalizeInfo& selector);
    const String& GetPrefix(const LocalizeInfo& selector);

    // The lip-sync animation: none with "No Anim", else mhAnimation when it names one, else the
    // animation named after the id (the alias's when it differs from mID).
    Handle<Animation> GetAnimation() const;
    // The voice: mhVoiceData when it names one, else the sound named after the id (the alias's when
    // set); with checkExists a default-named sound that cannot be loaded gives a null handle.
    Handle<SoundData> GetVoiceHandle(bool checkExists) const;
    Handle<Animation> CopyAnimationHandle() const { return mhAnimation; }
    Handle<SoundData> CopyVoiceDataHandle() const { return mhVoiceData; }
    float GetVoiceLength() const;

    // Seconds: the override, else the voice's wave or sound, else the text's estimate; plus both
    // line buffers when they are on and asked for.
    float GetLength(const LocalizeInfo& selector, bool withLineBuffers);
    float EstimateLengthFromText(const LocalizeInfo& selector);
    // A silent line takes its length once from its first silent acting command's "linelength".
    void UpdateLengthOverride(const LocalizeInfo& selector);

    // Plays the line on the controller chore playback made for it (the attach operation): 1 when set
    // up, 2 when the record lacks an agent instance, resource or controller or no loaded database
    // holds the line.
    int32_t AddToChore(AttachToControllerInfo& context);

    // Back to a fresh record, detached from its handle record.
    void Clear();
    // Attaches the record a handle resolved the line through (counted, kept from eviction), or
    // detaches it (purgeable again and marked for loading, so that the next access finds the line
    // anew).
    void AttachHandleObjectInfo(HandleObjectInfo* pRecord);
    void DetachHandleObjectInfo();

private:
    // The id that default resource names are made from.
    uint32_t DefaultNameID(bool aliasOnlyWhenDifferent) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageRes>)
{
    return "LanguageRes";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageRes>();

// Start-up: builds the description of LanguageRes and of its array of texts, and hands it to the
// master registration in its order.
void RegisterLanguageResTypes();
