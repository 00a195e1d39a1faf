#pragma once

// The choices node: where the player picks one of several branches. Three child sets: the choices
// (each also a condition set that decides when it counts as taken), the pre-choice and the
// post-choice children.

#include "dlg/DlgCondition.h"
#include "dlg/DlgNode.h"

class DlgChoice final : public DlgChild, public DlgConditionSet
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    int32_t GetType() override { return eDlgChild_Choice; }
    DlgChildClassInfo* GetClassInfo() override;
    DlgChildInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                     const DlgObjID& childID) override;
    const String& GetLabel() override;
};

class DlgChoicesChildPre final : public DlgChild
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    int32_t GetType() override { return eDlgChild_PreChoice; }
    DlgChildClassInfo* GetClassInfo() override;
    DlgChildInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                     const DlgObjID& childID) override;
    const String& GetLabel() override;
};

class DlgChoicesChildPost final : public DlgChild
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    int32_t GetType() override { return eDlgChild_PostChoice; }
    DlgChildClassInfo* GetClassInfo() override;
    DlgChildInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                     const DlgObjID& childID) override;
    const String& GetLabel() override;
};

DLG_CHILD_SET_CLASS(DlgChildSetChoice);
DLG_CHILD_SET_CLASS(DlgChildSetChoicesChildPre);
DLG_CHILD_SET_CLASS(DlgChildSetChoicesChildPost);

class DlgNodeChoices final : public DlgNode
{
public:
    DlgNodeChoices();
    DlgNodeChoices(const DlgNodeChoices& other);
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    // Appends pre, choices, post.
    int32_t GetChildSets(DCArray<DlgChildSet*>& out) override;
    DlgChildSet* GetDefaultChildSet() override { return &mChoices; }
    DlgChoicesChildPre* GetFirstPreChoice() const;
    DlgChoicesChildPost* GetFirstPostChoice() const;

    DlgChildSetChoice mChoices;
    DlgChildSetChoicesChildPre mPreChoice;
    DlgChildSetChoicesChildPost mPostChoice;
};

#include "dlg/DlgDescribed.h"
// clang-format off
#define DLG_CHOICES_NAMES(X) \
    X(DlgChoice) \
    X(DlgChoicesChildPre) \
    X(DlgChoicesChildPost) \
    X(DlgChildSetChoice) \
    X(DlgChildSetChoicesChildPre) \
    X(DlgChildSetChoicesChildPost) \
    X(DlgNodeChoices)
// clang-format on
DLG_CHOICES_NAMES(DLG_DESCRIBED)
