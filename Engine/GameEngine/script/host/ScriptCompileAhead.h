#pragma once

// The boot script compiled while the engine still starts. Every run's first frame with time
// replaces the script state with a fresh one that runs "_boot.lua" (the engine main requests it
// before every run), and parsing it is most of that frame's script work. Once the game's data is
// mounted the file is read and a thread of the lowest priority compiles it, so the parse takes
// only time the processors would spend idle (the start-up's waits); the restart then loads the
// compiled function instead of parsing the text.
//
// The compiled form is the one Lua writes with every debug record (source name, lines, local and
// upvalue names), so the function is the one the text gives. It serves only a load of the same
// chunk name whose text is byte for byte the text compiled (a file changed since is parsed), and
// only once the compile has finished (a restart never waits for it); a text that does not compile
// is left to the usual load, which reports the error. Main thread only.

#include <cstdint>
#include <vector>

namespace ScriptCompileAhead
{
// The script every run's first frame runs in a fresh state (the engine main requests it by this name).
inline constexpr const char* kBootScriptName = "_boot.lua";

// Drops what an earlier call compiled, then reads the named script file and starts compiling its
// text. A file that is missing, empty or not plain text is left alone.
void Start(const char* name);
// Drops the compile, finished or not (a running compile ends on its own and frees what it used).
void Forget();
// When the finished compile is chunkName's and of exactly this text, moves its compiled form into
// compiled, drops the compile and answers true; false otherwise (an unfinished compile of the
// same name stays for a later load).
bool Take(const char* chunkName, const unsigned char* text, uint32_t length, std::vector<char>& compiled);
// Whether a compile was started and not yet taken or dropped, and whether it has finished (for
// tests).
bool IsPending();
bool IsFinished();
// Loads served from a compiled form since the process started (for tests).
uint32_t GetServedCount();
} // namespace ScriptCompileAhead
