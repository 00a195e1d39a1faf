#include "chore/ActingCommand.h"

#include <cstdlib>

bool ActingCommand::GetFloatParam(const char* name, float& value) const
{
    for (int32_t i = 0; i < mParams.GetSize(); ++i)
    {
        if (mParams[i].mName == name)
        {
            value = std::strtof(mParams[i].mValue.c_str(), nullptr);
            return true;
        }
    }
    return false;
}

ActingCommand ParseActingCommands(const String& piece, const String&)
{
    ActingCommand command;
    DCArray<String> words;
    String text = piece;
    text.ReplaceAll(String("="), String(" "));
    if (!String::Split(text.c_str(), words) || words.GetSize() == 0)
        return command;
    if (!(words[0] == "silent" || words[0] == "s"))
        return command;
    command.mbValid = true;
    command.mKind = ActingCommand::eKind_Silent;
    // A bare number is the silence's length; other words name the parameter that follows them.
    for (int32_t i = 1; i < words.GetSize(); ++i)
    {
        char* end = nullptr;
        std::strtof(words[i].c_str(), &end);
        if (end != words[i].c_str() && *end == '\0')
            command.mParams.Push(ActingCommand::Param{String("linelength"), words[i]});
        else if (i + 1 < words.GetSize())
        {
            command.mParams.Push(ActingCommand::Param{words[i], words[i + 1]});
            ++i;
        }
    }
    return command;
}
