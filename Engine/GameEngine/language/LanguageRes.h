#pragma once

// LanguageRes: one localised line of a language database: its texts per language, the animation
// and voice that go with it, and how it is shown. Lines live inside their database, so the type
// makes no objects on the heap of its own.

#include <cstdint>

#include "animation/Animation.h"
#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "language/LineFlags.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "resources/language/LanguageResLocal.h"
#include "sound/SoundData.h"

class HandleObjectInfo;

class LanguageRes
{
public:
    // The named bits of mFlags.
    using enum LineFlags::Bit;

    Symbol mResName;
    uint32_t mID = 0;
    uint32_t mIDAlias = 0;
    Handle<Animation> mhAnimation;
    Handle<SoundData> mhVoiceData;
    DCArray<LanguageResLocal> mLocalData;
    float mLengthOverride = 0.0f;
    LanguageResLocal mResolvedLocalData;
    RecordingUtils::EnumRecordingStatus mRecordingStatus{};
    Flags mFlags;

    // Not stored: the record the line is attached to while one is (not counted).
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageRes>) { return "LanguageRes"; }
template <>
MetaClassDescription* GetMetaClassDescription<LanguageRes>();

// Start-up: builds the description of LanguageRes and of its array of texts, and hands it to the
// master registration in its order.
void RegisterLanguageResTypes();
