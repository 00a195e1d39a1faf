// The crash kit's exception handler: child processes that crash in different ways leave one
// readable dump each and still die by their signal; the filter, the callback, the dump mask and the
// one-handler rule.

#include "crashkit/CrashDumpFormat.h"
#include "crashkit/ExceptionHandler.h"
#include "support/CrashDumpReader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

struct CrashKitFolder
{
    CrashKitFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine_crashkit_XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~CrashKitFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::vector<std::string> Dumps() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
        {
            if (entry.path().extension() == ".dmp")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string path;
};

// The crashes, each compiled without the sanitizers' own checks so that the machine raises them.
__attribute__((noinline, no_sanitize("address", "undefined"))) void CrashByNullWrite()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) void CrashByDivision()
{
    volatile int divisor = 0;
    volatile int result = 7 / divisor;
    (void)result;
}

void CrashByAbort()
{
    std::abort();
}

void CrashByTrap()
{
    __builtin_trap();
}

void CrashByBusSignal()
{
    raise(SIGBUS);
}

struct CrashCase
{
    const char* name;
    void (*crash)();
    int signal;
};

const CrashCase kCrashCases[] = {
    {"null write", &CrashByNullWrite, SIGSEGV}, {"abort", &CrashByAbort, SIGABRT},
    {"division", &CrashByDivision, SIGFPE},     {"trap", &CrashByTrap, SIGILL},
    {"bus signal", &CrashByBusSignal, SIGBUS},
};

// The callback's record, written the way a crash handler may: "<id> <succeeded> <signal>".
char gMarkerPath[512];

bool WriteMarker(const char*, const char* dumpId, void*, const crashkit::CrashContext* crash, const void*,
                 bool succeeded)
{
    const int fd = open(gMarkerPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return true;
    char line[80];
    const int length = snprintf(line, sizeof(line), "%s %d %d", dumpId, succeeded ? 1 : 0, crash->signal);
    const ssize_t written = write(fd, line, static_cast<size_t>(length));
    (void)written;
    close(fd);
    return true;
}

bool RefuseDump(void*)
{
    return false;
}

struct ChildResult
{
    pid_t pid = 0;
    int status = 0;
};

// Forks a child that makes a handler for `folder` and crashes; only async-signal-safe calls run
// in the child before the crash.
ChildResult CrashInChild(const std::string& folder, void (*crash)(), uint32_t dumpType,
                         crashkit::FilterCallback filter = nullptr)
{
    ChildResult result;
    result.pid = fork();
    if (result.pid == 0)
    {
        // What the signals did before is what the handler passes them on to: the default, whatever
        // a sanitizer installed in the test program.
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            ::signal(signal, SIG_DFL);
        crashkit::ExceptionHandler handler(folder.c_str(), filter, &WriteMarker, nullptr, crashkit::kHandlerAll,
                                           dumpType, nullptr, nullptr);
        if (!handler.IsInstalled())
            _exit(90);
        crash();
        _exit(91);
    }
    waitpid(result.pid, &result.status, 0);
    return result;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CrashKit, EachCrashLeavesOneReadableDumpAndDiesByItsSignal)
{
    for (const CrashCase& crashCase : kCrashCases)
    {
        SCOPED_TRACE(crashCase.name);
        CrashKitFolder folder;
        snprintf(gMarkerPath, sizeof(gMarkerPath), "%s/marker.txt", folder.path.c_str());
        const ChildResult child = CrashInChild(folder.path, crashCase.crash, 0x41);
        ASSERT_TRUE(WIFSIGNALED(child.status)) << "exit status " << child.status;
        EXPECT_EQ(WTERMSIG(child.status), crashCase.signal);

        const std::vector<std::string> dumps = folder.Dumps();
        ASSERT_EQ(dumps.size(), 1u);
        const std::string dumpPath = folder.path + "/" + dumps[0];
        struct stat status = {};
        ASSERT_EQ(stat(dumpPath.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        const ReadCrashDump dump = ReadCrashDumpFile(dumpPath);
        ASSERT_TRUE(dump.valid);
        EXPECT_EQ(dump.header.version, crashkit::kDumpFormatVersion);
        EXPECT_EQ(dump.header.dumpType, 0x41u);
        EXPECT_EQ(dump.header.signal, crashCase.signal);
        EXPECT_EQ(dump.header.processId, child.pid);
        if (crashCase.signal == SIGSEGV)
        {
            EXPECT_EQ(dump.header.faultAddress, 0u);
        }

        // The walk starts at the faulting instruction, which is the program counter register.
        const uint32_t architecture = dump.SectionValue<uint32_t>(crashkit::kSectionRegisters, 0);
        const uint32_t registerCount = dump.SectionValue<uint32_t>(crashkit::kSectionRegisters, 4);
        const uint64_t firstFrame = dump.SectionValue<uint64_t>(crashkit::kSectionStackWalk, 0);
        EXPECT_NE(firstFrame, 0u);
#if defined(__x86_64__)
        EXPECT_EQ(architecture, crashkit::kArchX86_64);
        EXPECT_EQ(registerCount, 23u);
        EXPECT_EQ(dump.SectionValue<uint64_t>(crashkit::kSectionRegisters, 8 + 16 * 8), firstFrame); // RIP
#else
        EXPECT_NE(registerCount, 0u);
        (void)architecture;
#endif
        EXPECT_GE(dump.sections.at(crashkit::kSectionStackWalk).size(), 8u);
        EXPECT_EQ(dump.sections.at(crashkit::kSectionStackWalk).size() % 8, 0u);
        ASSERT_TRUE(dump.sections.count(crashkit::kSectionStackMemory));
        EXPECT_LE(dump.sections.at(crashkit::kSectionStackMemory).size(), 8 + crashkit::kNormalStackWindowBytes);
        EXPECT_NE(dump.sections.at(crashkit::kSectionMemoryMap).find("[stack]"), std::string::npos);

        // The callback ran after the dump, with its id and success.
        const std::string id = dumps[0].substr(0, dumps[0].size() - 4);
        EXPECT_EQ(id.size(), 36u);
        EXPECT_EQ(ReadText(gMarkerPath), id + " 1 " + std::to_string(crashCase.signal));
    }
}

TEST(CrashKit, FullMemoryWritesTheWholeStackMapping)
{
    CrashKitFolder normal;
    CrashKitFolder full;
    snprintf(gMarkerPath, sizeof(gMarkerPath), "%s/marker.txt", normal.path.c_str());
    CrashInChild(normal.path, &CrashByNullWrite, 0x41);
    CrashInChild(full.path, &CrashByNullWrite, 0x20043);
    ASSERT_EQ(normal.Dumps().size(), 1u);
    ASSERT_EQ(full.Dumps().size(), 1u);
    const ReadCrashDump normalDump = ReadCrashDumpFile(normal.path + "/" + normal.Dumps()[0]);
    const ReadCrashDump fullDump = ReadCrashDumpFile(full.path + "/" + full.Dumps()[0]);
    ASSERT_TRUE(normalDump.valid);
    ASSERT_TRUE(fullDump.valid);
    EXPECT_EQ(fullDump.header.dumpType, 0x20043u);
    const uint64_t normalStart = normalDump.SectionValue<uint64_t>(crashkit::kSectionStackMemory, 0);
    const uint64_t fullStart = fullDump.SectionValue<uint64_t>(crashkit::kSectionStackMemory, 0);
    // The whole mapping starts at or below where the live part starts, and ends where it ends.
    EXPECT_LE(fullStart, normalStart);
    EXPECT_GE(fullDump.sections.at(crashkit::kSectionStackMemory).size(),
              normalDump.sections.at(crashkit::kSectionStackMemory).size());
}

TEST(CrashKit, RefusingFilterWritesNothingButTheCrashGoesOn)
{
    CrashKitFolder folder;
    snprintf(gMarkerPath, sizeof(gMarkerPath), "%s/marker.txt", folder.path.c_str());
    const ChildResult child = CrashInChild(folder.path, &CrashByAbort, 0x41, &RefuseDump);
    ASSERT_TRUE(WIFSIGNALED(child.status));
    EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
    EXPECT_TRUE(folder.Dumps().empty());
    EXPECT_FALSE(std::filesystem::exists(gMarkerPath));
}

TEST(CrashKit, UnwritableFolderReportsFailureToTheCallback)
{
    CrashKitFolder folder;
    snprintf(gMarkerPath, sizeof(gMarkerPath), "%s/marker.txt", folder.path.c_str());
    const ChildResult child = CrashInChild(folder.path + "/missing", &CrashByAbort, 0x41);
    ASSERT_TRUE(WIFSIGNALED(child.status));
    EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
    const std::string marker = ReadText(gMarkerPath);
    EXPECT_NE(marker.find(" 0 "), std::string::npos) << marker;
}

TEST(CrashKit, OneHandlerAtATimeAndNoOutOfProcessServer)
{
    CrashKitFolder folder;
    struct sigaction before = {};
    sigaction(SIGSEGV, nullptr, &before);
    {
        crashkit::ExceptionHandler first(folder.path.c_str(), nullptr, nullptr, nullptr, crashkit::kHandlerAll, 0x41,
                                         nullptr, nullptr);
        EXPECT_TRUE(first.IsInstalled());
        crashkit::ExceptionHandler second(folder.path.c_str(), nullptr, nullptr, nullptr, crashkit::kHandlerAll, 0x41,
                                          nullptr, nullptr);
        EXPECT_FALSE(second.IsInstalled());
    }
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction))
        << "the handler's action outlived it";

    const crashkit::ExceptionHandler withPipe(folder.path.c_str(), nullptr, nullptr, nullptr, crashkit::kHandlerAll,
                                              0x41, "pipe", nullptr);
    EXPECT_FALSE(withPipe.IsInstalled());
    const crashkit::ExceptionHandler noException(folder.path.c_str(), nullptr, nullptr, nullptr,
                                                 crashkit::kHandlerPureCall, 0x41, nullptr, nullptr);
    EXPECT_FALSE(noException.IsInstalled());
    const crashkit::ExceptionHandler again(folder.path.c_str(), nullptr, nullptr, nullptr, crashkit::kHandlerAll, 0x41,
                                           nullptr, nullptr);
    EXPECT_TRUE(again.IsInstalled());
}

TEST(CrashKit, TwoCrashesGetTwoIds)
{
    CrashKitFolder folder;
    snprintf(gMarkerPath, sizeof(gMarkerPath), "%s/marker.txt", folder.path.c_str());
    CrashInChild(folder.path, &CrashByAbort, 0x41);
    CrashInChild(folder.path, &CrashByAbort, 0x41);
    EXPECT_EQ(folder.Dumps().size(), 2u);
}

} // namespace
