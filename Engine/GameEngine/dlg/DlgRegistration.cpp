// Start-up of the dialog data: the descriptions (in the engine's order where the master
// registration lists them), the dialog containers, and the node and child kind registries.

#include "dlg/Dlg.h"
#include "dlg/DlgContainers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgKindInfo.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettingsResource.h"
#include "meta/MetaTypeRegistration.h"

#define CONTAINER_LIST "dlg/DlgContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterDlgContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
const MetaRegistrationRow kDlgGetters[] = {
    {34, &DescribeMetaType<DlgChoice>},
    {35, &DescribeMetaType<DlgChoicesChildPre>},
    {36, &DescribeMetaType<DlgChoicesChildPost>},
    {37, &DescribeMetaType<DlgConditionalCase>},
    {38, &DescribeMetaType<DlgConditionInput>},
    {39, &DescribeMetaType<DlgConditionRule>},
    {40, &DescribeMetaType<DlgConditionTime>},
    {41, &DescribeMetaType<DlgFolderChild>},
    {42, &DescribeMetaType<DlgNodeChoices>},
    {43, &DescribeMetaType<DlgNodeConditional>},
    {44, &DescribeMetaType<DlgNodeChore>},
    {45, &DescribeMetaType<DlgNodeExchange>},
    {46, &DescribeMetaType<DlgNodeExit>},
    {47, &DescribeMetaType<DlgNodeIdle>},
    {48, &DescribeMetaType<DlgNodeJump>},
    {49, &DescribeMetaType<DlgNodeLogic>},
    {50, &DescribeMetaType<DlgNodeNotes>},
    {51, &DescribeMetaType<DlgObjectProps>},
    {52, &DescribeMetaType<DlgNodeScript>},
    {53, &DescribeMetaType<DlgNodeSequence>},
    {54, &DescribeMetaType<DlgNodeSequence::Element>},
    {55, &DescribeMetaType<DlgNodeParallel>},
    {56, &DescribeMetaType<DlgNodeParallel::PElement>},
    {57, &DescribeMetaType<DlgNodeStart>},
    {58, &DescribeMetaType<DlgNodeText>},
    {59, &DescribeMetaType<DlgNodeWait>},
    {60, &DescribeMetaType<DlgNodeMarker>},
    {61, &DescribeMetaType<DlgNodeStoryBoard>},
    {62, &DescribeMetaType<DlgNodeCancelChoices>},
    {63, &DescribeMetaType<DlgNodeStats>},
    {64, &DescribeMetaType<DlgNodeStats::Cohort>},
    {72, &DescribeMetaType<DlgSequenceElemInstanceData>},
    {73, &DescribeMetaType<DlgParallelElemInstanceData>},
    {139, &DescribeMetaType<PreloadPackage::ResourceSeenTimes>},
    {140, &DescribeMetaType<PreloadPackage::RuntimeDataDialog>},
    {142, &DescribeMetaType<PreloadPackage::RuntimeDataDialog::DialogResourceInfo>},
    // Beyond the master registration's list: the resource and its folders.
    {1000, &DescribeMetaType<Dlg>},
    {1000, &DescribeMetaType<DlgFolder>},
    {1000, &DescribeMetaType<DlgObjectPropsMap>},
    {1000, &DescribeMetaType<DlgObjectPropsMap::GroupDefinition>},
    {1000, &DescribeMetaType<DlgSystemSettings>},
};

// One registered node kind: its record, name, number, factory and prototype.
struct DlgNodeKindRow
{
    DlgNodeClassInfo& mInfo;
    const char* mpName;
    int32_t mKind;
    DlgNodeFactory& mFactory;
    DlgNode* (*mpMakePrototype)();
};

template <class T>
DlgNodeFactory& DlgFactoryOf()
{
    static DlgNodeFactoryOf<T> sFactory;
    return sFactory;
}

template <class T>
DlgNode* MakeDlgNodePrototype()
{
    return new (std::nothrow) T();
}

#define DLG_NODE_KIND_ROW(Type, name, kind)                                                    \
    {                                                                                          \
        DlgNodeKindInfo<Type>(), name, kind, DlgFactoryOf<Type>(), &MakeDlgNodePrototype<Type> \
    }

struct DlgChildKindRow
{
    DlgChildClassInfo& mInfo;
    const char* mpName;
    int32_t mKind;
    int32_t mOwnerKind;
    DlgChild* (*mpMakePrototype)();
};

template <class T>
DlgChild* MakeDlgChildPrototype()
{
    return new (std::nothrow) T();
}

#define DLG_CHILD_KIND_ROW(Type, name, kind, owner)                               \
    {                                                                             \
        DlgChildKindInfo<Type>(), name, kind, owner, &MakeDlgChildPrototype<Type> \
    }
} // namespace

bool RegisterDlgKinds()
{
    DCArray<DlgNodeClassInfo*>& nodes = DlgNodeClassInfo::Registry();
    DCArray<DlgChildClassInfo*>& children = DlgChildClassInfo::Registry();
    if (nodes.GetSize() > 0 || children.GetSize() > 0)
        return true;
    // Registration order of the node kinds, then of the child kinds.
    const DlgNodeKindRow nodeRows[] = {
        DLG_NODE_KIND_ROW(DlgNodeCancelChoices, "Cancel Choices", eDlgNode_CancelChoices),
        DLG_NODE_KIND_ROW(DlgNodeChoices, "Choices", eDlgNode_Choices),
        DLG_NODE_KIND_ROW(DlgNodeConditional, "Conditional", eDlgNode_Conditional),
        DLG_NODE_KIND_ROW(DlgNodeChore, "Chore", eDlgNode_Chore),
        DLG_NODE_KIND_ROW(DlgNodeExchange, "Exchange", eDlgNode_Exchange),
        DLG_NODE_KIND_ROW(DlgNodeExit, "Exit", eDlgNode_Exit),
        DLG_NODE_KIND_ROW(DlgNodeIdle, "Idle", eDlgNode_Idle),
        DLG_NODE_KIND_ROW(DlgNodeJump, "Jump", eDlgNode_Jump),
        DLG_NODE_KIND_ROW(DlgNodeLogic, "Logic", eDlgNode_Logic),
        DLG_NODE_KIND_ROW(DlgNodeNotes, "Notes", eDlgNode_Notes),
        DLG_NODE_KIND_ROW(DlgNodeMarker, "Marker", eDlgNode_Marker),
        DLG_NODE_KIND_ROW(DlgNodeScript, "Script", eDlgNode_Script),
        DLG_NODE_KIND_ROW(DlgNodeSequence, "Sequence", eDlgNode_Sequence),
        DLG_NODE_KIND_ROW(DlgNodeParallel, "Parallel", eDlgNode_Parallel),
        DLG_NODE_KIND_ROW(DlgNodeStart, "Start", eDlgNode_Start),
        DLG_NODE_KIND_ROW(DlgNodeStats, "Stats", eDlgNode_Stats),
        DLG_NODE_KIND_ROW(DlgNodeText, "Text", eDlgNode_Text),
        DLG_NODE_KIND_ROW(DlgNodeWait, "Wait", eDlgNode_Wait),
        DLG_NODE_KIND_ROW(DlgNodeStoryBoard, "StoryBoard", eDlgNode_StoryBoard),
    };
    for (const DlgNodeKindRow& row : nodeRows)
    {
        row.mInfo.mName = Symbol(row.mpName);
        row.mInfo.mKind = row.mKind;
        row.mInfo.mpFactory = &row.mFactory;
        row.mInfo.mpPrototype = row.mpMakePrototype();
        if (row.mInfo.mpPrototype == nullptr)
            return false;
        row.mInfo.mFlags = row.mInfo.mpPrototype->GetTypeFlags();
        nodes.Push(&row.mInfo);
    }
    const DlgChildKindRow childRows[] = {
        DLG_CHILD_KIND_ROW(DlgChoice, "Choice", eDlgChild_Choice, eDlgNode_Choices),
        DLG_CHILD_KIND_ROW(DlgChoicesChildPre, "Pre-Choice", eDlgChild_PreChoice, eDlgNode_Choices),
        DLG_CHILD_KIND_ROW(DlgChoicesChildPost, "Post-Choice", eDlgChild_PostChoice, eDlgNode_Choices),
        DLG_CHILD_KIND_ROW(DlgConditionalCase, "Case", eDlgChild_Case, eDlgNode_Conditional),
        DLG_CHILD_KIND_ROW(DlgNodeSequence::Element, "Element", eDlgChild_Element, eDlgNode_Sequence),
        DLG_CHILD_KIND_ROW(DlgNodeParallel::PElement, "PElement", eDlgChild_PElement, eDlgNode_Parallel),
        DLG_CHILD_KIND_ROW(DlgNodeStats::Cohort, "Cohort", eDlgChild_Cohort, eDlgNode_Stats),
    };
    for (const DlgChildKindRow& row : childRows)
    {
        row.mInfo.mName = Symbol(row.mpName);
        row.mInfo.mKind = row.mKind;
        row.mInfo.mOwnerKind = row.mOwnerKind;
        row.mInfo.mpPrototype = row.mpMakePrototype();
        if (row.mInfo.mpPrototype == nullptr)
            return false;
        children.Push(&row.mInfo);
    }
    return true;
}

void UnregisterDlgKinds()
{
    DCArray<DlgNodeClassInfo*>& nodes = DlgNodeClassInfo::Registry();
    for (int32_t i = 0; i < nodes.GetSize(); ++i)
    {
        delete nodes[i]->mpPrototype;
        nodes[i]->mpPrototype = nullptr;
    }
    DlgNodeClassInfo::ClearRegistry();
    DCArray<DlgChildClassInfo*>& children = DlgChildClassInfo::Registry();
    for (int32_t i = 0; i < children.GetSize(); ++i)
    {
        delete children[i]->mpPrototype;
        children[i]->mpPrototype = nullptr;
    }
    children.Truncate(0);
}

void RegisterDlgTypes()
{
    RegisterDlgContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kDlgGetters);
    RegisterMetaTypes();
}
