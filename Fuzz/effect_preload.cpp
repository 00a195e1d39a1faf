// libFuzzer target of effect preload packs ("qxfxpreloadpack") read by QXEffectPreload::Read without
// an effect cache: any bytes are read, blocking and not; a pack whose magic is wrong, whose layout
// records pass 16 strides or 32 attributes, whose entries name effect types outside the tables or
// stop short is refused, and every read ends inside its bytes. With EFFECT_PRELOAD_FUZZ_SEEDS=<folder>
// set, seeds (an empty pack, a pack with a layout and entries) are first written there.

#include "FuzzSupport.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectPreload.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void WriteEffectPreloadSeeds(const char* folder)
{
    std::vector<uint8_t> empty;
    for (uint32_t word : {kEffectPreloadMagic, 0u, 0u})
        PutU32(empty, word);
    WriteSeedBytes(folder, 0, ".qxfxpreloadpack", empty);

    std::vector<uint8_t> pack;
    for (uint32_t word : {kEffectPreloadMagic, 2u, 1u})
        PutU32(pack, word);
    for (uint32_t word : {0u, 1u, 1u, 0u, 12u, 0u, 2u, 0u, 0u, 0u, 0u})
        PutU32(pack, word);
    for (uint32_t type : {3u, 140u})
    {
        const QXRenderStateBlock state;
        for (uint32_t word : {type, 1u, 0u, 0u, 0u, 0u, state.mData[0], state.mData[1], state.mData[2],
                              type == 3u ? 0u : 0xFFFFFFFFu, 0u})
            PutU32(pack, word);
    }
    WriteSeedBytes(folder, 1, ".qxfxpreloadpack", pack);
}

uint32_t Magic(const uint8_t* data, size_t size)
{
    uint32_t magic = 0;
    if (size >= 4)
        std::memcpy(&magic, data, 4);
    return magic;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BuildRenderTechniqueTables();
    if (const char* folder = std::getenv("EFFECT_PRELOAD_FUZZ_SEEDS"))
        WriteEffectPreloadSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool blocking : {false, true})
    {
        const bool read =
            QXEffectPreload::Read(FuzzInputStream(data, size), 0.0f, QXEffectPreload::kPriorityLow, blocking);
        if (read && (size < 12 || Magic(data, size) != kEffectPreloadMagic))
            __builtin_trap();
    }
    return 0;
}
