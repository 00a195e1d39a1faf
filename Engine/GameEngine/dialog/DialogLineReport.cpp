// The line report of the dialog tools: one row per line with its id, resource, speaker and text,
// the text stripped of remarks and acting commands as asked, and columns listing them; and the
// check that every acting command of a line parses.

#include "address/ResourceConcreteLocation.h"
#include "chore/ActingCommand.h"
#include "containers/DCArray.h"
#include "dialog/DialogResource.h"
#include "language/ActorAgentMapper.h"
#include "language/DialogTextHelpers.h"

namespace
{
void AppendListed(String& column, const char* open, const String& inner, const char* close)
{
    if (!column.empty())
        column += ", ";
    column += open;
    column += inner;
    column += close;
}

String PaddedNumber(int32_t number, int32_t width)
{
    String digits(number);
    if (static_cast<int64_t>(digits.length()) >= width)
        return digits;
    String padded;
    padded.append(static_cast<size_t>(width) - digits.length(), '0');
    padded += digits;
    return padded;
}

void AppendColumn(String& row, bool on, const String& column)
{
    if (!on)
        return;
    row += "\t";
    row += column;
}
} // namespace

void DialogLine::BuildReportRow(String& row, int32_t number, int32_t width, const LineReportOptions& options)
{
    row.clear();
    String text = mLangResProxy.GetText(true);
    const String speaker = mLangResProxy.GetPrefix(false);
    if (options.mbKnownActorsOnly && !IsKnownActor(speaker))
        return;
    String exists;
    if (options.mbCheckVoiceFile && ResourceFindLocation(Symbol(String(mLangResProxy.mLangID) + ".wav")))
        exists = "EXISTS";

    DCArray<Range> ranges;
    DCArray<String> spans;
    String annotations;
    if (options.mbListAnnotations)
    {
        ExtractDelimitedText(text, spans, "[", "]");
        for (int32_t i = 0; i < spans.GetSize(); ++i)
            AppendListed(annotations, "[", spans[i], "]");
    }
    if (options.mbStripAnnotations)
        text = RemoveDelimitedText(text, "[", "]");

    ExtractDelimitedText(text, spans, "{", "}", &ranges);
    DCArray<Range> removed;
    String acts;
    String looks;
    for (int32_t i = 0; i < spans.GetSize() && i < ranges.GetSize(); ++i)
    {
        ActingCommand command;
        ParseActingCommands(command, spans[i], speaker);
        const bool act = command.mChannel == ActingCommand::eChannel_Acting;
        const bool look = command.mChannel == ActingCommand::eChannel_LookAt;
        if (act && options.mbListActCommands)
            AppendListed(acts, "{", spans[i], "}");
        if (look && options.mbListLookCommands)
            AppendListed(looks, "{", spans[i], "}");
        const bool strip = act    ? options.mbStripActCommands
                           : look ? options.mbStripLookCommands
                                  : command.mKind == ActingCommand::eKind_Stop && options.mbStripActCommands &&
                                        options.mbStripLookCommands;
        if (strip)
            removed.Push(ranges[i]);
    }
    text = RemoveTextRanges(text, removed);

    row = String(mLangResProxy.mLangID);
    row += "\t";
    row += GetResourceName();
    row += "\t";
    row += speaker;
    row += "\t";
    row += text;
    row += "\t";
    row += PaddedNumber(number, width);
    row += "\t";
    row += (mLangResProxy.mCache.mFlags.mFlags & 0xFFu) != 0 ? "true" : "false";
    AppendColumn(row, options.mbListAnnotations, annotations);
    AppendColumn(row, options.mbListActCommands, acts);
    AppendColumn(row, options.mbListLookCommands, looks);
    AppendColumn(row, options.mbCheckVoiceFile, exists);
}

bool DialogLine::ValidateActingCommands(String& report)
{
    report.clear();
    const bool refresh = mLangResProxy.mCache.mText.empty();
    const String text = mLangResProxy.GetText(refresh);
    const String speaker = mLangResProxy.GetPrefix(refresh);
    DCArray<String> commands;
    ExtractDelimitedText(text, commands, "{", "}");
    if (commands.GetSize() == 0)
        return true;
    String failed;
    for (int32_t i = 0; i < commands.GetSize(); ++i)
    {
        ActingCommand command;
        if (ParseActingCommands(command, commands[i], speaker))
            continue;
        failed += "- ";
        failed += commands[i];
        failed += "\n";
    }
    if (failed.empty())
        return true;
    report = "The following acting commands failed to parse:\n";
    report.append(53, '-');
    report += "\n";
    report += failed;
    return false;
}

namespace
{
void AddItemReportRows(DialogItem* pItem, DCArray<String>& rows, int32_t& number, const LineReportOptions& options)
{
    for (int32_t e = 0; pItem != nullptr && e < pItem->mExchanges.mSize; ++e)
    {
        DialogExchange* exchange = pItem->GetExchange(e);
        for (int32_t n = 0; exchange != nullptr && n < exchange->GetNumLines(); ++n)
        {
            DialogLine* line = exchange->GetLine(n);
            if (line == nullptr)
                continue;
            String row;
            line->BuildReportRow(row, number, 6, options);
            if (row.empty())
                continue;
            rows.Push(row);
            number += 10;
        }
    }
}
} // namespace

void DialogResource::BuildLineReport(DCArray<String>& rows, const LineReportOptions& options)
{
    int32_t number = 10;
    for (int32_t d = 0; d < mDialogs.mSize; ++d)
    {
        DialogDialog* dialog = GetRes<DialogDialog>(mDialogs[d]);
        for (int32_t b = 0; dialog != nullptr && b < dialog->mBranches.mSize; ++b)
        {
            DialogBranch* branch = dialog->GetBranch(b);
            if (branch == nullptr)
                continue;
            for (DialogBranch::ItemList list :
                 {DialogBranch::eList_Enter, DialogBranch::eList_Items, DialogBranch::eList_Exit})
                for (int32_t i = 0; i < branch->List(list).mSize; ++i)
                    AddItemReportRows(branch->GetListItem(list, i), rows, number, options);
        }
    }
    for (int32_t s = 0; s < mSoloItems.mSize; ++s)
        AddItemReportRows(GetRes<DialogItem>(mSoloItems[s]), rows, number, options);
}
