#include "dlg/DlgNodeChoices.h"

#include "dlg/DlgKeys.h"
#include "dlg/DlgKindInfo.h"

DLG_NODE_KIND_DEFINITIONS(DlgNodeChoices, eDlgNode_Choices, 0x61)
DLG_CHILD_KIND_DEFINITIONS(DlgChoice, DlgKeys::kLabelChoice)
DLG_CHILD_KIND_DEFINITIONS(DlgChoicesChildPre, DlgKeys::kLabelPreChoice)
DLG_CHILD_KIND_DEFINITIONS(DlgChoicesChildPost, DlgKeys::kLabelPostChoice)
DLG_CHILD_SET_DEFINITIONS(DlgChildSetChoice, DlgChoice)
DLG_CHILD_SET_DEFINITIONS(DlgChildSetChoicesChildPre, DlgChoicesChildPre)
DLG_CHILD_SET_DEFINITIONS(DlgChildSetChoicesChildPost, DlgChoicesChildPost)

DlgNodeChoices::DlgNodeChoices()
{
    AddChildSet(DlgKeys::kChoices, &mChoices);
    AddChildSet(DlgKeys::kPreChoices, &mPreChoice);
    AddChildSet(DlgKeys::kPostChoices, &mPostChoice);
}

DlgNodeChoices::DlgNodeChoices(const DlgNodeChoices& other)
    : DlgNode(other), mChoices(other.mChoices), mPreChoice(other.mPreChoice), mPostChoice(other.mPostChoice)
{
    AddChildSet(DlgKeys::kChoices, &mChoices);
    AddChildSet(DlgKeys::kPreChoices, &mPreChoice);
    AddChildSet(DlgKeys::kPostChoices, &mPostChoice);
}

int32_t DlgNodeChoices::GetChildSets(DCArray<DlgChildSet*>& out)
{
    out.Push(&mPreChoice);
    out.Push(&mChoices);
    out.Push(&mPostChoice);
    return out.GetSize();
}

DlgChoicesChildPre* DlgNodeChoices::GetFirstPreChoice() const
{
    return mPreChoice.GetNumChildren() > 0 ? static_cast<DlgChoicesChildPre*>(mPreChoice.GetChild(0)) : nullptr;
}

DlgChoicesChildPost* DlgNodeChoices::GetFirstPostChoice() const
{
    return mPostChoice.GetNumChildren() > 0 ? static_cast<DlgChoicesChildPost*>(mPostChoice.GetChild(0)) : nullptr;
}
