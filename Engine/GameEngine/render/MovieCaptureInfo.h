#pragma once

// MovieCaptureInfo: how a movie capture of the frames is to be written: frames per second and the
// compressor. A plain described record; nothing in the engine captures movies.

#include <cstdint>

#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"

struct MovieCaptureInfo
{
    using EnumCompressorType = MovieCaptureInfo_EnumCompressorType;
    static constexpr int32_t kUncompressed = 1;

    MovieCaptureInfo() { mCType.mVal = kUncompressed; }

    int32_t mFPS = 30;
    EnumCompressorType mCType;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<MovieCaptureInfo>)
{
    return "MovieCaptureInfo";
}
// "mFPS", "mCType"; operation 4 answers success and does nothing.
template <>
MetaClassDescription* GetMetaClassDescription<MovieCaptureInfo>();

// Hands the description's row to the master registration.
void ContributeMovieCaptureMetaTypes();
