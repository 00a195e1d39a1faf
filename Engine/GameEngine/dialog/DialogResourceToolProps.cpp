#include "address/ResourceConcreteLocation.h"
#include "dialog/DialogKeys.h"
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
    props.SetKeyValue(Symbol(DialogKeys::kDefaultItemPlaybackMode), mode);
    props.SetKeyValue(Symbol(DialogKeys::kBranchBackgroundChorePersists), true);
    props.SetKeyValue(Symbol(DialogKeys::kPostfixSoloItems), true);
    props.SetKeyValue(Symbol(DialogKeys::kPostfixTextItems), true);
    props.SetKeyValue(Symbol(DialogKeys::kCutPasteWarning), true);
    props.SetKeyValue(Symbol(DialogKeys::kSuppressPostLocalizationWarning), false);
    return WritePropertySetToLocation(location, String(DialogKeys::kToolDialogProps), props);
}
