#include "dlg/DlgKindNames.h"

#include "dlg/DlgNode.h"

namespace
{
constexpr int32_t kDlgChildNoKind = 108;

// The names that stand for more than one node kind, or for a taken child.
struct DlgKindGroupName
{
    const char* mpName;
    int32_t mKind;
};
const DlgKindGroupName kDlgKindGroupNames[] = {
    {"all", eDlgNode_AnyNode}, {"choices child", 23}, {"conditional child", 24}};

bool IsNodeKindNumber(int32_t kind)
{
    return kind >= eDlgNode_Choices && kind <= eDlgNode_Stats;
}
} // namespace

int32_t DlgKindSymbolToNumber(const Symbol& name)
{
    if (DlgNodeClassInfo* info = DlgNodeClassInfo::FindByName(name); info != nullptr && IsNodeKindNumber(info->mKind))
        return info->mKind;
    for (const DlgKindGroupName& group : kDlgKindGroupNames)
    {
        if (Symbol(group.mpName) == name)
            return group.mKind;
    }
    return eDlgNode_NoKind;
}

int32_t DlgKindSymbolToNumber(const String& name)
{
    return DlgKindSymbolToNumber(Symbol(name));
}

Symbol DlgKindNumberToSymbol(int32_t kind)
{
    if (IsNodeKindNumber(kind))
    {
        DlgNodeClassInfo* info = DlgNodeClassInfo::FindByKind(kind);
        return info != nullptr ? info->mName : Symbol();
    }
    for (const DlgKindGroupName& group : kDlgKindGroupNames)
    {
        if (group.mKind == kind)
            return Symbol(group.mpName);
    }
    return Symbol();
}

int32_t DlgChildKindSymbolToNumber(const Symbol& name)
{
    // The registry holds exactly the named child kinds (the folder child is not among them).
    const DCArray<DlgChildClassInfo*>& registry = DlgChildClassInfo::Registry();
    for (int32_t i = 0; i < registry.GetSize(); ++i)
    {
        if (registry[i] != nullptr && registry[i]->mName == name)
            return registry[i]->mKind;
    }
    return kDlgChildNoKind;
}

Symbol DlgChildKindNumberToSymbol(int32_t kind)
{
    DlgChildClassInfo* info = DlgChildClassInfo::FindByKind(kind);
    return info != nullptr ? info->mName : Symbol();
}
