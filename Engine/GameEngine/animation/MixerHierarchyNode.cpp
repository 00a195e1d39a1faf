#include "animation/MixerHierarchyNode.h"

#include "animation/MixerTypeRules.h"

void MixerHierarchyNode::MarkDirty()
{
    for (MixerHierarchyNode* node = this; node != nullptr; node = node->mpParentNode)
        node->mFlags.Set(eMixer_Dirty);
}

void MixerHierarchyNode::ChangeFlag(uint32_t bit, bool set)
{
    if (mFlags.Test(eAnimValue_NeedsRefresh))
        Refresh();
    if (mFlags.Test(bit) == set)
        return;
    if (set)
        mFlags.Set(bit);
    else
        mFlags.Clear(bit);
    if (mpParentNode != nullptr)
        mpParentNode->MarkDirty();
}

void MixerHierarchyNode::SetAdditive(bool additive)
{
    ChangeFlag(eAnimValue_Additive, additive);
}

void MixerHierarchyNode::SetEnabled(bool enabled)
{
    ChangeFlag(eMixer_NoActiveValues, !enabled);
}
