#pragma once

// An acting command: one piece of a line's text between "{" and "}" (a silent pause, an act...),
// parsed into a kind and named parameters. Until the acting data are built the parser knows only
// the silent command ("silent" or "s", lower case) and its parameters: "name=value" or "name value"
// pairs after it, and a bare number for its "linelength" ("silent 2.5", "s linelength=2.5").

#include "containers/DCArray.h"
#include "core/text/String.h"

class ActingCommand
{
public:
    enum Kind : int32_t
    {
        eKind_None = 0,
        eKind_Silent = 3,
    };

    struct Param
    {
        String mName;
        String mValue;
    };

    bool mbValid = false;
    Kind mKind = eKind_None;
    DCArray<Param> mParams;

    // The named parameter through the C library's float parse; false when it is absent.
    bool GetFloatParam(const char* name, float& value) const;
};

// Parses one command piece (already without its braces and trimmed); the speaker prefix is the
// line's. The command is invalid when the piece names no known command.
ActingCommand ParseActingCommands(const String& piece, const String& speakerPrefix);
