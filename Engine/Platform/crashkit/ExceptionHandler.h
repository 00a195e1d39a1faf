#pragma once

// The crash kit's exception handler: while one exists, a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) writes a dump file "<id>.dmp" into the dump folder (format in CrashDumpFormat.h), calls
// the dump callback, and then lets the signal end the process as it would have without the
// handler. Everything done at the crash is async-signal-safe: no allocation, no locks, only system
// calls on buffers reserved when the handler was made.
//
// The handler runs on an alternate signal stack for the thread that made it, so that a stack
// overflow there still leaves a dump; other threads' crashes run on their own stacks. One handler
// exists at a time: a second one made while the first lives installs nothing.

#include <cstdint>

namespace crashkit
{

// What the callback learns of the crash.
struct CrashContext
{
    int32_t signal = 0;
    int32_t signalCode = 0;
    uint64_t faultAddress = 0;
    int32_t threadId = 0;
    const void* machineContext = nullptr; // the ucontext_t the signal brought
};

// Which crashes the handler takes. There are no invalid-parameter or pure-call handlers here (a
// pure call ends in abort, which the exception handler takes); the bits are accepted and ignored.
enum HandlerType : uint32_t
{
    kHandlerException = 0x1,
    kHandlerInvalidParameter = 0x2,
    kHandlerPureCall = 0x4,
    kHandlerAll = 0x7,
};

// Asked first at a crash: false writes no dump (the crash goes on as without the handler).
using FilterCallback = bool (*)(void* context);
// Called after the dump was written (or failed: `succeeded` false), with the folder and the id the
// file is named by. Its answer is not used: the process ends either way.
using DumpCallback = bool (*)(const char* dumpPath, const char* dumpId, void* context, const CrashContext* crash,
                              const void* assertion, bool succeeded);

class ExceptionHandler
{
public:
    // `pipeName` names an out-of-process dump server and `customInfo` extra client data: neither
    // exists here, both must be null (otherwise nothing is installed).
    ExceptionHandler(const char* dumpPath, FilterCallback filter, DumpCallback callback, void* context,
                     uint32_t handlerTypes, uint32_t dumpType, const char* pipeName, const void* customInfo);
    ~ExceptionHandler();
    ExceptionHandler(const ExceptionHandler&) = delete;
    ExceptionHandler& operator=(const ExceptionHandler&) = delete;

    bool IsInstalled() const { return mInstalled; }

private:
    bool mInstalled = false;
};

} // namespace crashkit
