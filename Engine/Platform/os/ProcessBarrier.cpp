#include "os/ProcessBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace os
{

namespace
{

std::atomic<int> gBarrierState{0}; // 0: not asked yet, 1: available, -1: unavailable
std::atomic<bool> gBarrierRefused{false};

long Membarrier(int command)
{
    return syscall(SYS_membarrier, command, 0, 0);
}

} // namespace

void SetProcessBarrierRefused(bool refused)
{
    gBarrierRefused.store(refused, std::memory_order_release);
}

bool EnableProcessBarrier()
{
    if (gBarrierRefused.load(std::memory_order_acquire))
        return false;
    const int known = gBarrierState.load(std::memory_order_acquire);
    if (known != 0)
        return known > 0;
    const long supported = Membarrier(MEMBARRIER_CMD_QUERY);
    const bool available = supported > 0 && (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
                           Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    gBarrierState.store(available ? 1 : -1, std::memory_order_release);
    return available;
}

void ProcessBarrier()
{
    // Registered, the command cannot fail; without registration the caller was told not to rely on it.
    Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}

} // namespace os
