#include "dlg/DlgChoicePresentation.h"

#include "dlg/DlgKeys.h"

Handle<PropertySet> GetChoicePresentationProps()
{
    return Handle<PropertySet>::HandleFromName(Symbol(DlgKeys::kChoicePresentationFile));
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
