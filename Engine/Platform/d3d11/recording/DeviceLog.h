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
// maps, support questions) follow their call.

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
// The end of a frame: its calls go to the file.
void DeviceLogPresent();
} // namespace d3d11rec
