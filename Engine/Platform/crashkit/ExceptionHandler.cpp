#include "crashkit/ExceptionHandler.h"

#include "crashkit/CrashDumpFormat.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace crashkit
{
namespace
{

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
constexpr size_t kAltStackBytes = 64 * 1024;
// A second crash waits this long for the first one's dump to end the process before going on.
constexpr int kWaitForOtherCrashMilliseconds = 2000;
// The red zone below the stack pointer that leaf functions may use.
constexpr uint64_t kRedZoneBytes = 128;

// Everything the signal handler reads is set up before the handlers are installed.
struct HandlerState
{
    char dumpFolder[PATH_MAX] = {};
    FilterCallback filter = nullptr;
    DumpCallback callback = nullptr;
    void* context = nullptr;
    uint32_t dumpType = 0;
    struct sigaction previous[kCrashSignalCount] = {};
    void* altStack = nullptr;
    bool ownsAltStack = false;
};

HandlerState gState;
std::atomic<bool> gInstalled{false};
std::atomic<int> gHandlingThread{0};
std::atomic<uint32_t> gDumpSerial{0};
char gMapText[kMaxMapBytes];

int CurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

size_t SignalIndex(int signal)
{
    for (size_t i = 0; i < kCrashSignalCount; ++i)
    {
        if (kCrashSignals[i] == signal)
            return i;
    }
    return kCrashSignalCount;
}

// Straight to the system call: a dump writes raw stack memory, which a sanitizer's checked write
// would refuse.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = syscall(SYS_write, fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteSection(int fd, DumpSectionKind kind, const void* data, uint64_t size)
{
    const DumpSectionHeader header{kind, 0, size};
    return WriteAll(fd, &header, sizeof(header)) && (size == 0 || WriteAll(fd, data, size));
}

uint64_t Mix(uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" from 128 mixed bits.
void FormatDumpId(uint64_t high, uint64_t low, char (&id)[37])
{
    static const char kHex[] = "0123456789abcdef";
    int out = 0;
    for (int nibble = 0; nibble < 32; ++nibble)
    {
        if (nibble == 8 || nibble == 12 || nibble == 16 || nibble == 20)
            id[out++] = '-';
        const uint64_t word = nibble < 16 ? high : low;
        const int shift = 60 - 4 * (nibble % 16);
        id[out++] = kHex[(word >> shift) & 0xF];
    }
    id[out] = '\0';
}

// "<folder>/<id>.dmp" into `path`; false when it does not fit.
bool FormatDumpPath(const char* id, char (&path)[PATH_MAX])
{
    const size_t folderLength = strlen(gState.dumpFolder);
    const size_t idLength = strlen(id);
    if (folderLength + 1 + idLength + 5 > sizeof(path))
        return false;
    memcpy(path, gState.dumpFolder, folderLength);
    path[folderLength] = '/';
    memcpy(path + folderLength + 1, id, idLength);
    memcpy(path + folderLength + 1 + idLength, ".dmp", 5);
    return true;
}

uint64_t NowNanoseconds()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Creates the dump file under a fresh id (only this process's user may read it).
int CreateDumpFile(int threadId, uint64_t now, char (&id)[37])
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const uint64_t serial = gDumpSerial.fetch_add(1);
        const uint64_t high = Mix(now ^ (static_cast<uint64_t>(getpid()) << 32) ^ serial);
        const uint64_t low = Mix(high ^ static_cast<uint64_t>(threadId) ^ (serial << 17));
        FormatDumpId(high, low, id);
        char path[PATH_MAX];
        if (!FormatDumpPath(id, path))
            return -1;
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Reads /proc/self/maps into gMapText; returns the bytes read.
uint64_t ReadMemoryMap()
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    uint64_t used = 0;
    while (used < sizeof(gMapText))
    {
        const ssize_t got = read(fd, gMapText + used, sizeof(gMapText) - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<uint64_t>(got);
    }
    close(fd);
    return used;
}

uint64_t ParseHex(const char*& cursor, const char* end)
{
    uint64_t value = 0;
    for (; cursor < end; ++cursor)
    {
        const char c = *cursor;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
}

// The mapped range holding `address`, from the map text ("start-end perms ..." per line).
bool FindMapping(const char* text, uint64_t size, uint64_t address, uint64_t& low, uint64_t& high)
{
    const char* cursor = text;
    const char* end = text + size;
    while (cursor < end)
    {
        const uint64_t start = ParseHex(cursor, end);
        if (cursor < end && *cursor == '-')
        {
            ++cursor;
            const uint64_t stop = ParseHex(cursor, end);
            if (address >= start && address < stop)
            {
                low = start;
                high = stop;
                return true;
            }
        }
        while (cursor < end && *cursor != '\n')
            ++cursor;
        ++cursor;
    }
    return false;
}

struct MachineState
{
    uint32_t architecture = kArchUnknown;
    uint32_t count = 0;
    uint64_t values[40] = {};
    uint64_t pc = 0;
    uint64_t sp = 0;
    uint64_t fp = 0;
};

MachineState ReadMachineState(const void* machineContext)
{
    MachineState state;
    const ucontext_t* uc = static_cast<const ucontext_t*>(machineContext);
    if (uc == nullptr)
        return state;
#if defined(__x86_64__)
    state.architecture = kArchX86_64;
    state.count = NGREG;
    for (uint32_t i = 0; i < NGREG; ++i)
        state.values[i] = static_cast<uint64_t>(uc->uc_mcontext.gregs[i]);
    state.pc = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    state.sp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
    state.fp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    state.architecture = kArchAArch64;
    state.count = 34;
    for (uint32_t i = 0; i < 31; ++i)
        state.values[i] = uc->uc_mcontext.regs[i];
    state.values[31] = uc->uc_mcontext.sp;
    state.values[32] = uc->uc_mcontext.pc;
    state.values[33] = uc->uc_mcontext.pstate;
    state.pc = uc->uc_mcontext.pc;
    state.sp = uc->uc_mcontext.sp;
    state.fp = uc->uc_mcontext.regs[29];
#endif
    return state;
}

// The faulting instruction, then the return addresses of the frame-pointer chain as far as it
// stays inside the stack mapping and grows towards its end.
__attribute__((no_sanitize("address"))) uint32_t WalkStack(const MachineState& machine, uint64_t stackLow,
                                                           uint64_t stackHigh, uint64_t (&frames)[kMaxWalkFrames])
{
    uint32_t count = 0;
    frames[count++] = machine.pc;
    uint64_t fp = machine.fp;
    while (count < kMaxWalkFrames && fp >= stackLow && fp + 16 <= stackHigh && fp % 8 == 0)
    {
        const uint64_t* record = reinterpret_cast<const uint64_t*>(fp);
        const uint64_t next = record[0];
        const uint64_t returnAddress = record[1];
        if (returnAddress == 0)
            break;
        frames[count++] = returnAddress;
        if (next <= fp)
            break;
        fp = next;
    }
    return count;
}

bool WriteDumpBody(int fd, int signal, const siginfo_t* info, const void* machineContext, int threadId, uint64_t now)
{
    DumpHeader header = {};
    memcpy(header.magic, kDumpMagic, sizeof(header.magic));
    header.version = kDumpFormatVersion;
    header.dumpType = gState.dumpType;
    header.signal = signal;
    header.signalCode = info != nullptr ? info->si_code : 0;
    const bool fault = info != nullptr && info->si_code > 0 && signal != SIGABRT;
    header.faultAddress = fault ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    header.processId = static_cast<int32_t>(getpid());
    header.threadId = threadId;
    header.timeNanoseconds = now;
    if (!WriteAll(fd, &header, sizeof(header)))
        return false;

    const MachineState machine = ReadMachineState(machineContext);
    struct
    {
        uint32_t architecture;
        uint32_t count;
    } registerHead{machine.architecture, machine.count};
    const DumpSectionHeader registerSection{kSectionRegisters, 0, sizeof(registerHead) + machine.count * 8ull};
    if (!WriteAll(fd, &registerSection, sizeof(registerSection)) ||
        !WriteAll(fd, &registerHead, sizeof(registerHead)) || !WriteAll(fd, machine.values, machine.count * 8ull))
        return false;

    const uint64_t mapBytes = ReadMemoryMap();
    uint64_t stackLow = 0;
    uint64_t stackHigh = 0;
    const bool stackKnown = machine.sp != 0 && FindMapping(gMapText, mapBytes, machine.sp, stackLow, stackHigh);

    uint64_t frames[kMaxWalkFrames] = {};
    const uint32_t frameCount =
        stackKnown ? WalkStack(machine, stackLow, stackHigh, frames) : (machine.pc != 0 ? 1u : 0u);
    frames[0] = machine.pc;
    if (!WriteSection(fd, kSectionStackWalk, frames, frameCount * 8ull))
        return false;

    if (stackKnown)
    {
        // Full memory: the thread's whole stack mapping; otherwise the live part near the top.
        uint64_t start = stackLow;
        uint64_t stop = stackHigh;
        if ((gState.dumpType & kDumpWithFullMemory) == 0)
        {
            start = machine.sp - stackLow > kRedZoneBytes ? machine.sp - kRedZoneBytes : stackLow;
            if (start + kNormalStackWindowBytes < stop)
                stop = start + kNormalStackWindowBytes;
        }
        const DumpSectionHeader stackSection{kSectionStackMemory, 0, 8 + (stop - start)};
        if (!WriteAll(fd, &stackSection, sizeof(stackSection)) || !WriteAll(fd, &start, sizeof(start)) ||
            !WriteAll(fd, reinterpret_cast<const void*>(start), stop - start))
            return false;
    }
    return WriteSection(fd, kSectionMemoryMap, gMapText, mapBytes) && WriteSection(fd, kSectionEnd, nullptr, 0);
}

// Puts back what the signal did before the handler and sends it again where returning would not
// repeat it (a signal that was sent rather than raised by a fault, and abort's).
void PassOn(int signal, const siginfo_t* info, int threadId)
{
    const size_t index = SignalIndex(signal);
    if (index < kCrashSignalCount)
        sigaction(signal, &gState.previous[index], nullptr);
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT)
        syscall(SYS_tgkill, getpid(), threadId, signal);
}

void HandleCrashSignal(int signal, siginfo_t* info, void* machineContext)
{
    const int savedErrno = errno;
    const int threadId = CurrentThreadId();
    int expected = 0;
    if (!gHandlingThread.compare_exchange_strong(expected, threadId))
    {
        // A crash inside the handler ends at once; a crash of another thread waits for the first
        // dump, which ends the process.
        if (expected != threadId)
        {
            for (int waited = 0; waited < kWaitForOtherCrashMilliseconds; waited += 10)
            {
                struct timespec pause = {0, 10 * 1000 * 1000};
                nanosleep(&pause, nullptr);
            }
        }
        PassOn(signal, info, threadId);
        errno = savedErrno;
        return;
    }
    if (gState.filter == nullptr || gState.filter(gState.context))
    {
        const uint64_t now = NowNanoseconds();
        char id[37] = {};
        const int fd = CreateDumpFile(threadId, now, id);
        bool succeeded = false;
        if (fd >= 0)
        {
            succeeded = WriteDumpBody(fd, signal, info, machineContext, threadId, now);
            close(fd);
        }
        CrashContext crash;
        crash.signal = signal;
        crash.signalCode = info != nullptr ? info->si_code : 0;
        crash.faultAddress = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
        crash.threadId = threadId;
        crash.machineContext = machineContext;
        if (gState.callback != nullptr)
            gState.callback(gState.dumpFolder, id, gState.context, &crash, nullptr, succeeded);
    }
    PassOn(signal, info, threadId);
    gHandlingThread.store(0);
    errno = savedErrno;
}

// Gives the calling thread an alternate signal stack unless it has one large enough.
void PrepareAltStack()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= kAltStackBytes)
        return;
    void* memory = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackBytes;
    if (sigaltstack(&stack, nullptr) != 0)
    {
        munmap(memory, kAltStackBytes);
        return;
    }
    gState.altStack = memory;
    gState.ownsAltStack = true;
}

void ReleaseAltStack()
{
    if (!gState.ownsAltStack)
        return;
    stack_t disable = {};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    munmap(gState.altStack, kAltStackBytes);
    gState.altStack = nullptr;
    gState.ownsAltStack = false;
}

} // namespace

ExceptionHandler::ExceptionHandler(const char* dumpPath, FilterCallback filter, DumpCallback callback, void* context,
                                   uint32_t handlerTypes, uint32_t dumpType, const char* pipeName,
                                   const void* customInfo)
{
    if (dumpPath == nullptr || dumpPath[0] == '\0' || strlen(dumpPath) >= sizeof(gState.dumpFolder) ||
        pipeName != nullptr || customInfo != nullptr || (handlerTypes & kHandlerException) == 0)
        return;
    bool expected = false;
    if (!gInstalled.compare_exchange_strong(expected, true))
        return;
    strcpy(gState.dumpFolder, dumpPath);
    gState.filter = filter;
    gState.callback = callback;
    gState.context = context;
    gState.dumpType = dumpType;
    PrepareAltStack();
    struct sigaction action = {};
    action.sa_sigaction = &HandleCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, &gState.previous[i]);
    mInstalled = true;
}

ExceptionHandler::~ExceptionHandler()
{
    if (!mInstalled)
        return;
    for (size_t i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &gState.previous[i], nullptr);
    ReleaseAltStack();
    gState = HandlerState();
    gInstalled.store(false);
}

} // namespace crashkit
