#include "steam/SteamCrashReporting.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

std::atomic<uint32_t> gMiniDumpCalls{0};
std::atomic<uint32_t> gLastExceptionCode{0};
std::atomic<uint32_t> gLastBuildId{0};
char gRecordFile[PATH_MAX] = {};

// Decimal digits of `value` into `out`; returns their count.
size_t FormatDecimal(uint32_t value, char* out)
{
    char reversed[10];
    size_t count = 0;
    do
    {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

void AppendRecordLine(uint32_t exceptionCode, uint32_t buildId)
{
    if (gRecordFile[0] == '\0')
        return;
    char line[32];
    size_t used = FormatDecimal(exceptionCode, line);
    line[used++] = ' ';
    used += FormatDecimal(buildId, line + used);
    line[used++] = '\n';
    const int fd = open(gRecordFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, line, used);
    (void)written;
    close(fd);
}

} // namespace

void SteamAPI_WriteMiniDump(uint32_t exceptionCode, const void* exceptionInfo, uint32_t buildId)
{
    (void)exceptionInfo;
    gLastExceptionCode.store(exceptionCode);
    gLastBuildId.store(buildId);
    gMiniDumpCalls.fetch_add(1);
    AppendRecordLine(exceptionCode, buildId);
}

namespace steam_standin
{

MiniDumpRecord GetMiniDumpRecord()
{
    MiniDumpRecord record;
    record.calls = gMiniDumpCalls.load();
    record.exceptionCode = gLastExceptionCode.load();
    record.buildId = gLastBuildId.load();
    return record;
}

void SetMiniDumpRecordFile(const char* path)
{
    if (path == nullptr || std::strlen(path) >= sizeof(gRecordFile))
    {
        gRecordFile[0] = '\0';
        return;
    }
    std::strcpy(gRecordFile, path);
}

} // namespace steam_standin
