// Script functions of script/ScriptFunctionList.inl that this folder's subsystems own and that are
// not built yet (Tests/engine/ScriptFunctionCompletenessTest.cpp). The owner that builds a category
// removes its line here in the same change, or, for a category built in parts, names what is built:
//   PENDING_SCRIPT_CATEGORY(number)                      every name of the category is pending
//   PENDING_SCRIPT_FUNCTION("name")                      one name of an otherwise built category
//   PARTLY_BUILT_SCRIPT_CATEGORY(number, "name", ...)    the names built so far; the others are pending

// Legacy dialogs: the names built so far (the dialog UI's part, run control, resource queries)
PARTLY_BUILT_SCRIPT_CATEGORY(13,
    "TimedTextUseCreateChores", "DialogUISetDlgTestCallback", "DialogUISetExchangeEndCallback",
    "DialogUISetExchangeBeginCallback", "DialogUISetItemEndCallback", "DialogUISetItemBeginCallback",
    "DialogUISetBranchEndCallback", "DialogUISetBranchBeginCallback", "DialogUISetDlgEndCallback",
    "DialogUISetDlgBeginCallback", "DialogUISetNewChoiceCallback", "DialogGetSoloItemNotes",
    "DialogSetExchangeRepeatedCallback", "DialogSetAllowDispTextForEmptyExchangesBehavior",
    "DialogSetBGChoreBehaviorVersion2", "DialogSetBCEnterItemBehavior", "DialogSetBCItemExecuteBehavior",
    "DialogSetChoreAgentRemap", "DialogSanityCheck", "DialogClearRuntimeState", "DialogIsSoloItemCutscene",
    "DialogIsSoloItemRunning", "DialogGetInstanceActiveDlgName", "DialogGetCurrentID", "DialogIsRunning",
    "DialogStopAll", "DialogStop", "DialogWait", "DialogContinueAndWait", "DialogContinue", "DialogRunAndWait",
    "DialogRun", "DialogSetDialogBackgroundChore", "DialogSetBranchBackgroundChore", "DialogGetMissingChores",
    "DialogExchangeGetChore", "DialogExchangeGetNumLines", "DialogGetAllNames", "DialogGetSoloItemNumExchanges",
    "DialogGetText", "DialogGetSoloItemUserdata", "DialogExists")
