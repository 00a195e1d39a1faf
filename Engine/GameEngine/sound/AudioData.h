#pragma once

// AudioData: the reference to an audio file that lip-sync chore building asks for its length. It
// stores exactly its file name and its length in seconds; the sound system gives it behaviour.

#include "core/text/String.h"
#include "meta/MetaFwd.h"

class AudioData
{
public:
    String mFilename;
    float mLength = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AudioData>)
{
    return "AudioData";
}
template <>
MetaClassDescription* GetMetaClassDescription<AudioData>();
