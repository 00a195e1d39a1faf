// The dialog-sourced text of the legacy text object: a named text of a legacy dialog resource, or
// the text node a newer dialog reaches from a named node, looked up again only after one of the
// four dialog keys changed, and shown without its acting annotations.

#include "text/LegacyText.h"

#include "dialog/DialogResource.h"
#include "dialog/DialogText.h"
#include "language/LanguageResourceProxy.h"
#include "language/TextAnnotations.h"
#include "resources/HandleLock.h"
#include "text/DlgNodeTextLookup.h"

namespace
{
// The legacy dialog wins whenever its resource loads, even when no text has the name: true when it
// loaded.
bool ResolveLegacyDialog(const Handle<DialogResource>& handle, const String& name, String& out)
{
    if (handle.IsNull())
        return false;
    DialogResource* resource = handle.GetObject();
    if (resource == nullptr)
        return false;
    const HandleLock<DialogResource> locked(handle);
    if (DialogText* text = resource->FindText(name))
    {
        out = text->GetLangResProxy().GetText(true);
        StripTextAnnotations(out);
    }
    return true;
}

void ResolveDlgNode(const Handle<Dlg>& handle, const String& nodeName, String& out)
{
    if (nodeName.empty())
        return;
    if (LookUpDlgNodeText(handle, Symbol(nodeName.c_str()), out))
        StripTextAnnotations(out);
}
} // namespace

const String& RenderObject_Text::ResolveText()
{
    if (mbDialogTextDirty)
    {
        mbDialogTextDirty = false;
        mDialogText = String();
        if (!ResolveLegacyDialog(mhDialogResource, mDialogTextName, mDialogText))
            ResolveDlgNode(mhDlg, mDlgNodeName, mDialogText);
    }
    return mDialogText.empty() ? mTextValue : mDialogText;
}
