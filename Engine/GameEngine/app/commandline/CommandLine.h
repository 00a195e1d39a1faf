#pragma once

// The engine's command line: the text the process was started with (kept for the time of
// initialisation only) and its interpretation through the engine commands. Main thread only.

#include "containers/DCArray.h"
#include "core/text/String.h"

// The command-line text; null clears it. The text is copied.
void SetCommandLineText(const char* text);
// Null when none is set.
const char* GetCommandLineText();
// True when a command-line text is set and not empty.
bool HasCommandLine();

// Splits the text into words at " \t\n\r" and runs the first builder whose name equals the first
// word with the remaining words; its output texts fill results. False for a null text; otherwise
// what the command answered, or true (results empty) when no builder matches or there is no word.
bool ParseCommandLine(const char* text, DCArray<String>& results);

// Whether the command that the text's first word (the text before the first blank) names asks for
// a thread of its own; false for a null text or no such command.
bool CommandWantsOwnThread(const char* text);

// What the engine does with a command-line text when its run starts.
struct CommandLineRunOutcome
{
    // The game window is shown.
    bool showWindow = true;
    // The run's result when the text was interpreted: 1 when the first result text is "false".
    int result = 0;
};

// Exactly "Run " shows the window; another text of more than one byte is interpreted (a failed
// interpretation shows a warning with the text, captioned "Command Line Error", and the window stays
// hidden); a text of one byte or less, or none, shows the window.
CommandLineRunOutcome RunCommandLineAtStart(const char* text);
