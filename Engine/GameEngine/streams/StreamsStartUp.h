#pragma once

// The stream layer's rows of the start-up table, over the reflection layer's: its contribution to
// the master type registration (the default serialisers), the operations that need a meta stream,
// and the allocator of whole-stream page copies.

#include "meta/MetaStartUp.h"
#include "streams/CachePageAllocator.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/StreamMetaRegistration.h"
#include "streams/StreamTypeRegistration.h"

namespace StreamsStartUp
{

inline bool StartCachePages()
{
    CachePageAllocator::Create();
    return CachePageAllocator::Get() != nullptr;
}

} // namespace StreamsStartUp

inline constexpr EngineStartUpRank kStreamsStartUpRank = 30;

inline constexpr std::array kStreamsOwnStartUpRows{
    EngineStartUpRow{"stream meta types", &RegisterStreamMetaTypes, nullptr, nullptr},
    EngineStartUpRow{"stream operations", &RegisterStreamMetaOperations, nullptr, nullptr},
    EngineStartUpRow{"cache pages", nullptr, &StreamsStartUp::StartCachePages, &CachePageAllocator::Destroy},
};
inline constexpr auto kStreamsStartUpRows =
    JoinStartUpRows<kStreamsStartUpRank, kStreamsOwnStartUpRows, kMetaStartUpRows>();

inline bool StartUpToStreams()
{
    return StartEngineUpTo(kStreamsStartUpRows);
}
