#pragma once

// The device log (--device-log FILE): the recorder's calls written frame by frame, in a form two runs
// on different devices can be compared by. A frame ends with its present and lists first the calls
// of the presenting thread in the order made, then the rest sorted by their text (objects already
// named by their names, the others alike): those of other threads (creations by loading jobs,
// whose order between threads is the scheduler's) one by one, and each piece of handed-over work
// (d3d11/HandedOverWork.h: what a thread runs for a job when the job ends, so where it falls among
// the thread's own calls is the scheduler's) whole, its calls in order. Objects are named "#N" in
// the order the log first names them, so the names do not depend on addresses or on which job ran
// first; other addresses read "&" (null stays 0) and threads are left out. Each object made follows
// its creation, with a checksum of a shader's bytecode; the answers a device gives (query polls,
// maps, support questions) follow their call, and so do the bytes each update, map (at its unmap)
// and copy wrote, as a checksum of their rows (SubresourceRows.h).

#include "d3d11/recording/RecordingState.h"

#include <atomic>
#include <initializer_list>

namespace d3d11rec
{
extern std::atomic<bool> gDeviceLogOn;

inline bool DeviceLogOn()
{
    return gDeviceLogOn.load(std::memory_order_relaxed);
}

// The state's lock held: a call, and the object the calling thread's last call made.
void DeviceLogCall(State& state, const char* name, std::initializer_list<uint64_t> arguments);
void DeviceLogMade(uint64_t serial);

// Without the lock, after the calling thread's last call: the answer it gave and the bytes it gave
// back when they are the same on every device (null: none); the bytes it was given (a shader's).
void DeviceLogAnswer(HRESULT answer, const void* data = nullptr, size_t size = 0);
void DeviceLogGiven(const void* data, size_t size);
// Without the lock, after the calling thread's last call: the checksum of the bytes it wrote into a
// subresource (an update, or a map at its unmap); `whole` when they are all of it. A subresource
// the host wrote whole (then in parts, each chained on) is known by that checksum, which a later
// copy of it writes.
void DeviceLogWrote(const void* resource, UINT subresource, uint64_t checksum, bool whole);
// A copy of one subresource (whole or not) into another (the whole of it or not), and of every
// subresource of a resource: each writes the checksum its source is known by ("part of" it, for a
// part), or that what it copies is what the device made (drawn, cleared, or never written by the
// host).
// `placement` is a checksum of where a part came from and went.
void DeviceLogCopied(const void* destination, UINT destinationSubresource, const void* source, UINT sourceSubresource,
                     bool wholeSource, bool wholeDestination, uint64_t placement);
void DeviceLogCopiedResource(const void* destination, const void* source, UINT subresources);
// The device wrote the resource (a draw, a dispatch or a clear): its bytes are no longer the host's.
void DeviceLogDeviceWrote(const void* resource);
// The state's lock held: an object left the census.
void DeviceLogForgetLocked(uint64_t serial);
// The end of a frame: its calls go to the file.
void DeviceLogPresent();
} // namespace d3d11rec
