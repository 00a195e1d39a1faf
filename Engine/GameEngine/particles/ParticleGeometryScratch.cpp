#include "particles/ParticleGeometryScratch.h"

#include <atomic>

#include "core/diag/Diagnostics.h"
#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleDrawOrder.h"

namespace
{
std::atomic<bool> gShortageReported{false};
} // namespace

ParticleDrawRecord* TakeParticleDrawRecords(uint32_t count)
{
    const uint64_t bytes = sizeof(ParticleDrawRecord) * static_cast<uint64_t>(count > 0 ? count : 1);
    const uint64_t free = ThreadTempGetFree();
    auto* pRecords = static_cast<ParticleDrawRecord*>(ThreadTempAlloc(bytes, alignof(ParticleDrawRecord)));
    if (pRecords != nullptr)
    {
        gShortageReported.store(false, std::memory_order_relaxed);
        return pRecords;
    }
    if (!gShortageReported.exchange(true, std::memory_order_relaxed))
        EngineLog(LogLevel::Ordinary, "Particles",
                  "particle geometry: %u draw records need %llu bytes of thread scratch, %llu free; the view "
                  "draws none of them\n",
                  count, static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(free));
    return nullptr;
}
