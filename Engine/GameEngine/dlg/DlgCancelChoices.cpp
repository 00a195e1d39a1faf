#include "dlg/DlgCancelChoices.h"

#include "dlg/DlgContext.h"
#include "dlg/DlgManager.h"
#include "properties/PropertySet.h"

namespace
{
const Symbol kDlgActiveChoicesKey("dlg active instance choices");
const Symbol kDlgPendingChoicesKey("dlg pending instance choices");
} // namespace

void CancelDlgChoices(const Ptr<DlgContext>& context)
{
    if (context == nullptr)
        return;
    if (PropertySet* run = context->GetRunProps())
        for (const Symbol& key : {kDlgActiveChoicesKey, kDlgPendingChoicesKey})
            if (PropertySet* set = run->GetKeyValuePropertySet(key, false))
                set->Clear(0);
    int32_t id = context->GetID();
    GetDlgChoicesChangedCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
}
