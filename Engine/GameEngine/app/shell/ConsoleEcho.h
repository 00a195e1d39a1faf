#pragma once

// The executable's view of the engine console on stderr: while enabled, every console line of
// warning level or above is written to stderr as one line with its category, and the errors and
// warnings of the whole run (every engine life) are counted for its closing line. Console levels
// run from 0, the most severe: level 0 is an error, level 1 a warning, higher levels are notes that
// stay in the console. Nothing is echoed unless the executable enables it.

class ConsoleBase;

namespace ConsoleEcho
{

void Enable(bool enabled);
bool IsEnabled();

// Also echoes the detail lines (diagnostic level) of a category, as "engine: trace [CATEGORY]
// TEXT", counted as nothing: a run that captures its sound traces its sound channels so. Up to four
// categories are traced at once (the text must outlive the run); null echoes none again (the
// default).
void TraceCategory(const char* category);

// Adds the echo to a console that the engine has just made (a no-op while disabled).
void Attach(ConsoleBase* console);

int GetErrorCount();
int GetWarningCount();
void ResetCounts();

// "engine: the run ended with <code>: N errors, M warnings", the run's closing line on stderr.
void WriteClosingLine(int exitCode);

} // namespace ConsoleEcho
