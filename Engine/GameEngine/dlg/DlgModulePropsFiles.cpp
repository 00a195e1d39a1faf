#include "dlg/DlgModulePropsFiles.h"

#include <iterator>

#include "address/ResourceConcreteLocation.h"
#include "dlg/DlgKeys.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "resources/HandleTypeSupport.h"
#include "script/lua/LanguageResProxy.h"

namespace
{
// clang-format off
const DlgGroupPropsFileRow kDlgUserGroupFiles[] = {
    {"module_dlgProps_all.prop", 1000, ""},
    {"module_dlgProps_allNodes.prop", 1001, ""},
    {"module_dlgProps_allChildren.prop", 1002, ""},
    {"module_dlgProps_CancelChoices.prop", 15, ""},
    {"module_dlgProps_Choices.prop", 1, ""},
    {"module_dlgProps_Chore.prop", 3, ""},
    {"module_dlgProps_Conditional.prop", 2, ""},
    {"module_dlgProps_Exchange.prop", 4, ""},
    {"module_dlgProps_Exit.prop", 5, ""},
    {"module_dlgProps_Idle.prop", 6, ""},
    {"module_dlgProps_Jump.prop", 7, ""},
    {"module_dlgProps_Logic.prop", 8, ""},
    {"module_dlgProps_Notes.prop", 14, ""},
    {"module_dlgProps_Script.prop", 9, ""},
    {"module_dlgProps_Sequence.prop", 10, ""},
    {"module_dlgProps_Start.prop", 11, ""},
    {"module_dlgProps_stats.prop", 19, ""},
    {"module_dlgProps_Text.prop", 12, ""},
    {"module_dlgProps_Wait.prop", 13, ""},
    {"module_dlgProps_Marker.prop", 17, ""},
    {"module_dlgProps_Parallel.prop", 16, ""},
    {"module_dlgProps_StoryBoard.prop", 18, ""},
    {"module_dlgProps_Choice.prop", 100, ""},
    {"module_dlgProps_PreChoice.prop", 101, ""},
    {"module_dlgProps_PostChoice.prop", 102, ""},
    {"module_dlgProps_Case.prop", 104, ""},
    {"module_dlgProps_Element.prop", 103, ""},
    {"module_dlgProps_PElement.prop", 106, ""},
    {"module_dlgProps_Folder.prop", 1000, ""},
};

const DlgGroupPropsFileRow kDlgProductionGroupFiles[] = {
    {"module_dlgProps_ScriptOutput.prop", 1003, ""},
    {"module_dlgProps_OutputIndex.prop", 11, ""},
    {"module_dlgProps_production_exchangeNodes.prop", 4, ""},
    {"module_dlgProps_production_allNodes.prop", 1001, ""},
    {"module_dlgProps_production_all.prop", 1000, ""},
};
// clang-format on

// The default keys of a production group file (by its row's index).
void FillDlgProductionDefaults(size_t row, PropertySet& set)
{
    switch (row)
    {
    case 0: set.SetKeyValue(DlgKeys::kIncludeInScriptOutput, true); break;
    case 1: set.SetKeyValue(DlgKeys::kOutputIndex, int32_t{10000}); break;
    case 2:
        set.SetKeyValue(DlgKeys::kChoreOutOfDate, false);
        set.SetKeyValue(DlgKeys::kRecentlyUpdated, false);
        break;
    default: break;
    }
}

// A new empty set under the row's name, with its parent when it names a loadable set; a file
// already there is left as it is.
bool CreateDlgUserGroupFile(const Ptr<ResourceConcreteLocation>& location, const DlgGroupPropsFileRow& row)
{
    if (location->HasResource(Symbol(row.mpFileName)))
        return true;
    PropertySet set;
    if (row.mpParentFileName[0] != '\0')
    {
        Handle<PropertySet> parent = Handle<PropertySet>::HandleFromName(Symbol(row.mpParentFileName));
        if (parent.GetObject() != nullptr)
            set.AddParent(parent, false, false, false, false);
    }
    return WritePropertySetToLocation(location, String(row.mpFileName), set);
}
} // namespace

const DlgGroupPropsFileRow* GetDlgUserGroupFileRows(size_t& count)
{
    count = std::size(kDlgUserGroupFiles);
    return kDlgUserGroupFiles;
}

const DlgGroupPropsFileRow* GetDlgProductionGroupFileRows(size_t& count)
{
    count = std::size(kDlgProductionGroupFiles);
    return kDlgProductionGroupFiles;
}

bool CreateDlgModulePropsFiles(const Ptr<ResourceConcreteLocation>& location)
{
    if (location.Get() == nullptr)
        return false;
    PropertySet presentation;
    presentation.SetKeyValue(Symbol(DlgKeys::kChoiceDisplayText), LanguageResProxy());
    presentation.SetKeyValue(Symbol(DlgKeys::kChoiceIcon), Handle<QXTexture>());
    bool all = WritePropertySetToLocation(location, String(DlgKeys::kChoicePresentationFile), presentation);
    for (const DlgGroupPropsFileRow& row : kDlgUserGroupFiles)
        all = CreateDlgUserGroupFile(location, row) && all;
    for (size_t i = 0; i < std::size(kDlgProductionGroupFiles); ++i)
    {
        PropertySet set;
        FillDlgProductionDefaults(i, set);
        all = WritePropertySetToLocation(location, String(kDlgProductionGroupFiles[i].mpFileName), set) && all;
    }
    return all;
}
