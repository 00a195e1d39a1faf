// The text a markup layout shows: its dialog node's line in the current language when it has one,
// else its plain text; and the direction of the current game language, which the layout follows
// at every rebuild.

#include "text/Text2Layout.h"

#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeCriteria.h"
#include "language/LanguageDB.h"
#include "language/Localization.h"
#include "resources/HandleLock.h"

bool Text2Layout::ResolveDialogText()
{
    HandleObjectInfo* record = mhDialog.GetHandleObjectInfo();
    if (record == nullptr)
        return true;
    record->TouchFrame();
    if (record->GetObject() == nullptr)
        record->EnsureLoaded();
    if (mhDialog.GetObject() == nullptr)
        return false;
    if (mDialogNodeName.empty())
        return true;
    DlgManager* manager = DlgManager::Get();
    if (manager == nullptr)
        return true;

    const HandleLock<Dlg> lock(mhDialog);
    const Ptr<DlgContext> context(new (std::nothrow) DlgContext(mhDialog, eDlgMode_EvaluateAndCount));
    if (context == nullptr)
        return true;
    DlgNodeCriteria criteria;
    criteria.AddClassID(eDlgNode_Text);
    const DlgNodeRef found =
        manager->EvaluateNodeByName(context, Handle<Dlg>(), criteria, Symbol(mDialogNodeName), true);
    const auto* text = dynamic_cast<const DlgNodeText*>(found.mpNode);
    if (text == nullptr)
        return true;
    LanguageDB* database = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(text->mLangResProxy.mID, &database, true);
    if (line != nullptr && database != nullptr)
        mDialogText = line->GetText(database->GetLanguageSelector());
    return true;
}

String Text2Layout::GetDisplayText()
{
    if (mbDialogTextStale)
    {
        mDialogText = String();
        // The source counts as resolved only once its dialog could be read: a dialog still
        // loading is looked for again at the next rebuild rather than shown as plain text for good.
        if (ResolveDialogText())
            mbDialogTextStale = false;
    }
    const bool rightToLeft = IsGameLanguageRightToLeft();
    if (rightToLeft != mbRightToLeft)
    {
        mbRightToLeft = rightToLeft;
        mbValid = false;
    }
    return mDialogText.empty() ? mText : mDialogText;
}
