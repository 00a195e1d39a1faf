#include "dlg/DlgChoicePresentation.h"

#include "dlg/DlgKeys.h"

Handle<PropertySet> GetChoicePresentationProps()
{
    // Every offered choice asks: the name's checksum is taken once.
    static const Symbol sName(DlgKeys::kChoicePresentationFile);
    return Handle<PropertySet>::HandleFromName(sName);
}

void OnChoicePresentationPropsChanged(const Handle<PropertySet>& preference)
{
    if (preference.GetObject() == nullptr)
        return;
    PropertySet* presentation = GetChoicePresentationProps().GetObject();
    if (presentation == nullptr)
        return;
    presentation->ClearParents(0);
    presentation->AddParent(preference, false, false, false, false);
}
