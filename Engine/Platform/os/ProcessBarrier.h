#pragma once

namespace os
{

// A memory barrier run on every processor that currently runs a thread of this process, as if
// each of those threads had issued a full fence where it stands. It lets a rare path pay for the
// ordering that a frequent path on other threads would otherwise buy with a fence of its own:
// the frequent side needs only to keep the compiler from reordering its accesses.
//
// EnableProcessBarrier prepares the process for it once; false when the system offers no such
// barrier (ProcessBarrier must then not be relied on).
bool EnableProcessBarrier();
void ProcessBarrier();
// While refused, EnableProcessBarrier answers false, as on a system without the barrier, so that
// the fallbacks of its callers can be run where the system has one.
void SetProcessBarrierRefused(bool refused);

} // namespace os
