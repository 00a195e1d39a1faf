#pragma once

// The platform input mapper: the one table that turns each platform input code (a physical control:
// "Left Click", "Xbox A") into one or more engine input codes (a concrete control and an abstract
// action). Built in code for the PC at start-up; main thread only.

#include "containers/DCArray.h"
#include "core/text/String.h"

#include <bitset>
#include <cstdint>
#include <vector>

class Agent;
class InputMapper;

class PlatformInputMapper
{
public:
    struct EventMapping
    {
        int32_t mPlatformInputCode = 0;
        int32_t mInputCode = 0;
    };

    // Creates the instance with the PC table and makes it current; a second call rebuilds it.
    static void BuildPCMappings();
    static void Destroy();
    static PlatformInputMapper* Get();

    void AddMapping(int32_t platformCode, int32_t inputCode);
    // Empties `out`, then the platform code of every row that maps to the engine code, in table order.
    void GetPlatformCodesForInputCode(int32_t inputCode, DCArray<int32_t>& out) const;
    bool HasMappingForInputCode(int32_t inputCode) const;

    // Queues the engine code of every row of the platform code, each with the same target mapper;
    // nothing without a current instance or a row. The target slot is cleared.
    static void QueueEvent(int32_t platformCode, int32_t event, float x, float y, Agent* pAgent, int32_t controller,
                           InputMapper** ppTarget);

    int32_t GetMappingCount() const { return static_cast<int32_t>(mMappings.size()); }
    const EventMapping& GetMapping(int32_t index) const { return mMappings[static_cast<size_t>(index)]; }

private:
    static constexpr int32_t kCodeBits = 4096;

    String mName;
    // At most a few dozen rows, read on every platform event: a plain vector of two-int records.
    std::vector<EventMapping> mMappings;
    std::bitset<kCodeBits> mInputCodeBits;
    std::bitset<kCodeBits> mPlatformCodeBits;
};
