#pragma once

// Marks work a thread runs on behalf of a job when the job ends (a read's completion, say): which of
// several such pieces runs first, and where they fall among the thread's own calls, is the
// scheduler's. The device log (--device-log, d3d11/recording/DeviceLog.h) therefore writes each
// piece's calls together and sorts the pieces among other threads' calls. Nests; costs a
// thread-local count.

namespace d3d11choice
{
class HandedOverWork
{
public:
    HandedOverWork();
    ~HandedOverWork();
    HandedOverWork(const HandedOverWork&) = delete;
    HandedOverWork& operator=(const HandedOverWork&) = delete;
};
} // namespace d3d11choice
