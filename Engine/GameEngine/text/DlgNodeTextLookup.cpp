#include "text/DlgNodeTextLookup.h"

#include <new>

#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgLangResRefs.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeCriteria.h"
#include "resources/HandleLock.h"

bool LookUpDlgNodeText(const Handle<Dlg>& dlg, Symbol nodeName, String& out)
{
    if (dlg.IsNull() || nodeName.IsEmpty() || dlg.GetObject() == nullptr)
        return false;
    DlgManager* manager = DlgManager::Get();
    if (manager == nullptr)
        return false;
    const HandleLock<Dlg> locked(dlg);
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(dlg, eDlgMode_EvaluateAndCount, Handle<PropertySet>(),
                                                          DCArray<Ptr<DlgContextVisitor>>()));
    if (context != nullptr)
    {
        DlgNodeCriteria criteria;
        criteria.AddClassID(eDlgNode_Text);
        const DlgNodeRef found = manager->EvaluateNodeByName(context, Handle<Dlg>(), criteria, nodeName, true);
        if (found.mpNode != nullptr && found.mpNode->GetType() == eDlgNode_Text)
            out = GetDlgLangResText(static_cast<DlgNodeText*>(found.mpNode)->mLangResProxy, true);
    }
    // The last reference lets go of the context before the dialog's lock.
    context = nullptr;
    return true;
}
