// libFuzzer target of the dialog text operations: the input gives an opening and a closing
// delimiter (empty ones among them), an annotation key and a text; every operation runs on them
// and what it finds must lie inside the text: spans within its bounds and in order, extracted
// texts and speaker parts substrings of it, removals and strips never longer than it.
// With DIALOG_TEXT_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "language/DialogTextHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void RequireDialogText(bool holds)
{
    if (!holds)
        std::abort();
}

bool IsPartOfText(const String& part, const String& text)
{
    return part.empty() || text.find(part) != String::npos;
}

// A piece of the input whose length (0 to 3) comes from the next byte.
std::string TakeDialogTextPiece(FuzzProgram& program)
{
    const size_t length = program.Byte() % 4;
    std::string piece;
    for (size_t i = 0; i < length && program.More(); ++i)
        piece.push_back(static_cast<char>(program.Byte()));
    return piece;
}

// Spans start in ascending order and lie inside the text (a closing delimiter longer than one
// character may reach into the next span).
void CheckDialogTextRanges(const String& text, const DCArray<Range>& ranges)
{
    int32_t previousStart = -1;
    for (int32_t i = 0; i < ranges.GetSize(); ++i)
    {
        RequireDialogText(ranges[i].min > previousStart && ranges[i].max >= ranges[i].min);
        RequireDialogText(static_cast<size_t>(ranges[i].max) < text.length());
        previousStart = ranges[i].min;
    }
}

void CheckDialogTextOperations(const String& text, const char* open, const char* close, const String& key)
{
    DCArray<Range> ranges;
    FindDelimitedRanges(text, ranges, open, close);
    CheckDialogTextRanges(text, ranges);

    DCArray<String> pieces;
    DCArray<Range> extractedRanges;
    ExtractDelimitedText(text, pieces, open, close, &extractedRanges);
    RequireDialogText(pieces.GetSize() == ranges.GetSize() && extractedRanges.GetSize() == ranges.GetSize());
    for (int32_t i = 0; i < pieces.GetSize(); ++i)
        RequireDialogText(IsPartOfText(pieces[i], text));

    const String removed = RemoveDelimitedText(text, open, close);
    RequireDialogText(removed.length() <= text.length());
    RequireDialogText(RemoveTextRanges(text, ranges) == removed);

    String prefix;
    String said;
    SplitSpeakerPrefix(text, prefix, said);
    RequireDialogText(IsPartOfText(prefix, text) && IsPartOfText(said, text));
    RequireDialogText(JoinSpeakerPrefix(prefix, said).length() == prefix.length() + said.length() + 1);

    String stripped = text;
    RequireDialogText(StripTextAnnotations(stripped).length() <= text.length());
    String brackets = text;
    RequireDialogText(StripBracketAnnotations(brackets).length() <= text.length());
    String braces = text;
    RequireDialogText(StripBraceAnnotations(braces).length() <= text.length());

    FindAnnotationValue(text, key, open, close);
}

void WriteDialogTextSeeds(const char* folder)
{
    const std::string seeds[] = {
        std::string("\x01[\x01]\x02id") + "Hello [smiles] {id:12} there.",
        std::string("\x01{\x01}\x02id") + "{id:12} {id:13} {id:abc}",
        std::string("\x00\x01]\x00", 4) + "empty [opening]",
        std::string("\x03<b>\x03</B>\x01x") + "a <B>b</b> <b>open",
        std::string("\x01[\x01]\x00") + "Guard: [aside]  Stop.  [x] Go.",
    };
    int index = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed.begin(), seed.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToStreams);
    if (const char* folder = std::getenv("DIALOG_TEXT_FUZZ_SEEDS"))
        WriteDialogTextSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const std::string open = TakeDialogTextPiece(program);
    const std::string close = TakeDialogTextPiece(program);
    const std::string key = TakeDialogTextPiece(program);
    const String text(reinterpret_cast<const char*>(data) + program.at, size - program.at);
    // Delimiters end at their first zero byte, as the operations read them.
    CheckDialogTextOperations(text, open.c_str(), close.c_str(), String(key.c_str()));
    CheckDialogTextOperations(text, nullptr, close.c_str(), String(key.c_str()));
    return 0;
}
