#pragma once

// Acting commands: the directions writers put between "{" and "}" in a line's text ("look at ANA",
// "slightly angry", "pause 2", "s 4.5"). The parser splits a command into words, classifies each
// (an actor, an agent, a number, a mood of the actor's style guide, a keyword), walks the acting
// grammar over the classes and fills one record: its kind, its channel, its actor and named
// parameters ("palclass", "looktarget", "pausetime", "linelength"...). A line's commands form a
// sequence ordered by their place in the line. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/DFA.h"
#include "containers/Map.h"
#include "core/text/String.h"

class ActingCommandSequence
{
public:
    class Context
    {
    public:
        enum Kind : int32_t
        {
            eKind_Act = 0,
            eKind_Stop = 1,
            eKind_Pause = 2,
            eKind_Silent = 3,
            eKind_Alias = 4,
        };
        enum Channel : int32_t
        {
            eChannel_Acting = 0,
            eChannel_LookAt = 1,
            eChannel_Unspecified = 3,
        };

        Context() = default;
        // A record filled by parsing the command text for the actor.
        Context(const String& command, const String& actor);

        // False when the key is absent (the value is then untouched). Numbers read as the C
        // library reads them in the C locale (leading numeric part, 0 for none).
        bool GetFloatParam(const String& key, float& value) const;
        bool GetIntParam(const String& key, int32_t& value) const;
        bool GetUIntParam(const String& key, uint32_t& value) const;
        bool GetStringParam(const String& key, String& value) const;
        // Every parameter of this record is in the other with the same value (byte for byte).
        bool IsParamSubsetOf(const Context& other) const;
        // Whether a stop and an act command pair up (the other kinds always match).
        bool Matches(const Context& other) const;

        Map<String, String> mParams;
        String mActor;
        int32_t mChannel = eChannel_Unspecified;
        int32_t mKind = eKind_Act;
        bool mbParsed = false;
        // Set by the sequence builders.
        uint64_t mSequenceData = 0;
        int32_t mSequenceInts[2] = {0, 0};
        float mLinePosition = 0.0f;
    };

    // Inserts a copy before the first command placed later in the line; returns the copy (null when
    // no memory).
    Context* Insert(const Context& command);
    // Stops without a channel take the channel of the nearest earlier command they match.
    void ResolveStops();
    // Copies into `out` (emptied first) the commands that pass every given filter.
    void Filter(DCArray<Context>& out, const int32_t* channel, const int32_t* kind, const String* actor) const;

    DCArray<Context> mCommands;
};

using ActingCommand = ActingCommandSequence::Context;

// The acting grammar: states by name, their transitions by word class, entry actions that fill the
// record being parsed. Built once and never changed; every parse walks it with a cursor of its
// own, so a parse may run inside another.
using ActingGrammar = DFA<String>;
const ActingGrammar& GetActingGrammar();

// The word's class for the grammar ("actor", "agent", "look", "float", "palclass"...; else the word
// itself), for the record being filled (its actor decides rule of moods).
void ClassifyActingWord(const String& word, String& wordClass, void* pContext);

// Parses the command text for the actor into the record; the answer is also mbParsed.
bool ParseActingCommands(ActingCommand& command, const String& text, const String& actor);

// The leading number of a text as the C library reads it in the C locale, narrowed to float (values
// beyond the float range become infinities); 0 when the text starts with no number.
float ReadActingNumber(const char* text);
