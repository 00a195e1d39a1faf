#pragma once

// The node kinds that steer a dialog: start, exit, marker, jump, conditional (with its cases),
// sequence and parallel (with their elements), logic, wait, cancel choices and script.

#include <cstdint>

#include "dlg/DlgCondition.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeCriteria.h"
#include "properties/PropertySet.h"
#include "scene/logic/Rules.h"

class DlgNodeStart final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    // The production group's "Output Index" when it holds an int32, else 10000.
    int32_t GetOutputIndex() const;

    PropertySet mProdReportProps;
};

class DlgNodeExit final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
};

class DlgNodeMarker final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
};

class DlgNodeJump final : public DlgNode
{
public:
    enum TargetClass : int32_t
    {
        eToName = 1,
        eToParent = 2,
        eToNodeAfterParentWaitNode = 3,
    };
    enum Behavior : int32_t
    {
        eJumpAndExecute = 1,
        eJumpExecuteAndReturn = 2,
        eReturn = 3,
    };
    enum VisibilityBehavior : int32_t
    {
        eIgnoreVisibility = 1,
        eObeyVisibility = 2,
    };

    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    // The node the jump leads to in the dialog it searches (its own unless mhJumpToDlg can be
    // loaded), or the null id; *pDialogOut names the searched dialog, *pFound 1 when found.
    DlgObjID GetJumpTarget(const Handle<Dlg>& dialog, Handle<Dlg>* pDialogOut = nullptr, int32_t* pFound = nullptr);
    // The target within one dialog, by the target class; the null id when there is none.
    DlgObjID FindJumpTargetIn(Dlg& dialog) const;

    DlgNodeLink mJumpToLink;
    Symbol mJumpToName;
    int32_t mJumpTargetClass = eToName;
    int32_t mJumpBehavior = eJumpAndExecute;
    int32_t mChoiceTransparency = 0;
    int32_t mVisibilityBehavior = eIgnoreVisibility;
    Handle<Dlg> mhJumpToDlg;
};

// The id of the node that owns the child whose chain holds the node; null for a folder's chain or
// an unknown node.
DlgObjID FindChainParentID(Dlg& dialog, const DlgObjID& nodeID);

class DlgConditionalCase final : public DlgChild
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    int32_t GetType() override { return eDlgChild_Case; }
    DlgChildClassInfo* GetClassInfo() override;
    const String& GetLabel() override;
    DlgChildInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                     const DlgObjID& childID) override;
};
DLG_CHILD_SET_CLASS(DlgChildSetConditionalCase);

class DlgNodeConditional final : public DlgNode
{
public:
    DlgNodeConditional();
    DlgNodeConditional(const DlgNodeConditional& other);
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    int32_t GetChildSets(DCArray<DlgChildSet*>& out) override;
    DlgChildSet* GetDefaultChildSet() override { return &mCases; }

    DlgChildSetConditionalCase mCases;
};

class DlgNodeSequence final : public DlgNode
{
public:
    enum PlaybackMode : int32_t
    {
        eSequential = 1,
        eShuffle = 2,
    };
    enum LifetimeMode : int32_t
    {
        eLooping = 1,
        eSingleSequence = 2,
        eSingleSequenceRepeatFinal = 3,
    };

    class Element final : public DlgChild
    {
    public:
        enum Repeat : int32_t
        {
            eIndefinitely = 1,
            eOne = 2,
            eTwo = 3,
            eThree = 4,
            eFour = 5,
            eFive = 6,
            eSix = 7,
            eMaxPlusOne = 8,
        };
        enum PlayPosition : int32_t
        {
            eUnspecified = 1,
            eFirst = 2,
            eLast = 3,
        };

        MetaClassDescription* GetMetaClassDescription() override;
        void* GetObjectPointer() override { return this; }
        int32_t GetType() override { return eDlgChild_Element; }
        DlgChildClassInfo* GetClassInfo() override;
        const String& GetLabel() override;

        int32_t mRepeat = eOne;
        int32_t mPlayPosition = eUnspecified;
    };
    DLG_CHILD_SET_CLASS(DlgChildSetElement);

    DlgNodeSequence();
    DlgNodeSequence(const DlgNodeSequence& other);
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    int32_t GetChildSets(DCArray<DlgChildSet*>& out) override;
    DlgChildSet* GetDefaultChildSet() override { return &mElements; }

    DlgChildSetElement mElements;
    int32_t mPlaybackMode = eSequential;
    int32_t mLifetimeMode = eSingleSequenceRepeatFinal;
    DlgNodeCriteria mElemUseCriteria;
};

class DlgNodeParallel final : public DlgNode
{
public:
    class PElement final : public DlgChild
    {
    public:
        MetaClassDescription* GetMetaClassDescription() override;
        void* GetObjectPointer() override { return this; }
        int32_t GetType() override { return eDlgChild_PElement; }
        DlgChildClassInfo* GetClassInfo() override;
        const String& GetLabel() override;
    };
    DLG_CHILD_SET_CLASS(DlgChildSetElement);

    DlgNodeParallel();
    DlgNodeParallel(const DlgNodeParallel& other);
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    int32_t GetChildSets(DCArray<DlgChildSet*>& out) override;
    DlgChildSet* GetDefaultChildSet() override { return &mPElements; }

    DlgChildSetElement mPElements;
    DlgNodeCriteria mElemUseCriteria;
};

class DlgNodeLogic final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    Rule mRule;
};

class DlgNodeWait final : public DlgNode, public DlgConditionSet
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
};

class DlgNodeCancelChoices final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    int32_t mCancelGroup = 1;
};

class DlgNodeScript final : public DlgNode
{
public:
    DlgNodeScript();
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    // The blocking default that new script nodes take (the dialog system's setting).
    static void SetBlockingDefault(bool blocking);
    static bool GetBlockingDefault();

    String mScriptText;
    bool mbBlocking;
    bool mbExecuteOnInstanceRetire = false;
};

// clang-format off
#define DLG_FLOW_NODE_NAMES(X) \
    X(DlgNodeStart) \
    X(DlgNodeExit) \
    X(DlgNodeMarker) \
    X(DlgNodeJump) \
    X(DlgConditionalCase) \
    X(DlgChildSetConditionalCase) \
    X(DlgNodeConditional) \
    X(DlgNodeSequence) \
    X(DlgNodeSequence::Element) \
    X(DlgNodeSequence::DlgChildSetElement) \
    X(DlgNodeParallel) \
    X(DlgNodeParallel::PElement) \
    X(DlgNodeParallel::DlgChildSetElement) \
    X(DlgNodeLogic) \
    X(DlgNodeWait) \
    X(DlgNodeCancelChoices) \
    X(DlgNodeScript)
// clang-format on

#include "dlg/DlgDescribed.h"
DLG_FLOW_NODE_NAMES(DLG_DESCRIBED)
