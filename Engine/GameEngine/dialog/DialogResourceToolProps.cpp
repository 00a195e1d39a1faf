#include "address/ResourceConcreteLocation.h"
#include "dialog/DialogResource.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

String ReplaceFirst(const String& text, const String& pattern, const String& replacement)
{
    String out = text;
    const size_t at = pattern.empty() ? String::npos : out.find(pattern);
    if (at != String::npos)
        out.replace(at, pattern.length(), replacement);
    return out;
}

bool WriteToolDialogProps(const Ptr<ResourceConcreteLocation>& location)
{
    if (!location)
        return false;
    PropertySet props;
    DialogItem::EnumPlaybackMode mode;
    mode.mVal = 0;
    props.SetKeyValue(Symbol("Default Item Playback Mode"), mode);
    props.SetKeyValue(Symbol("Default Branch Background Chore Persist Across Jumps"), true);
    props.SetKeyValue(Symbol("Dialog - Postfix Solo Items"), true);
    props.SetKeyValue(Symbol("Dialog - Postfix Text Items"), true);
    props.SetKeyValue(Symbol("Cut/Paste Between Editors Warning On"), true);
    props.SetKeyValue(Symbol("Suppress post-localization edit warning"), false);
    return WritePropertySetToLocation(location, String("tool_dialog.prop"), props);
}
