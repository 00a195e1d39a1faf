#pragma once

// Texts that describe the machine: the operating system, the processor, the user's locale, and a
// few process facts. The parsers take the files' text so that they can be fed any input; none
// trusts it (every result is cut to kMaxDescriptionBytes).

#include <cstddef>
#include <string>

namespace os
{

constexpr size_t kMaxDescriptionBytes = 255;

// At most maxBytes of the file's start; empty when it cannot be read.
std::string ReadSmallTextFile(const char* path, size_t maxBytes);

// The product text of an os-release file: PRETTY_NAME, else NAME and VERSION joined by a space,
// quotes and escapes removed; empty when it names nothing.
std::string OsReleaseText(const std::string& osRelease);
// The processor name of a /proc/cpuinfo text: the first "model name" (else "Model", "Hardware" or
// "cpu model") entry, spaces trimmed; empty when none.
std::string CpuInfoModelText(const std::string& cpuInfo);
// The same text of the file at path (at most maxBytes of it), read no further than the answer needs.
std::string ReadCpuInfoModelText(const char* path, size_t maxBytes);

// Language and territory of a locale name such as "pt_BR.UTF-8@euro": "pt" and "BR". Both empty
// for "C", "POSIX" and empty names.
struct LocaleParts
{
    std::string language;
    std::string territory;
};
LocaleParts ParseLocaleName(const char* locale);
// The locale messages are shown in: LC_ALL, else LC_MESSAGES, else LANG (empty when none is set).
std::string GetMessagesLocaleName();

// Whether a tracer (a debugger) is attached to this process.
bool IsDebuggerAttached();

} // namespace os
