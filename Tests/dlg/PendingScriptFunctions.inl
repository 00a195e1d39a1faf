// Script functions of script/ScriptFunctionList.inl that this folder's subsystems own and that are
// not built yet (Tests/engine/ScriptFunctionCompletenessTest.cpp). The owner that builds a category
// removes its line here in the same change, or, for a category built in parts, names what is built:
//   PENDING_SCRIPT_CATEGORY(number)                      every name of the category is pending
//   PENDING_SCRIPT_FUNCTION("name")                      one name of an otherwise built category
//   PARTLY_BUILT_SCRIPT_CATEGORY(number, "name", ...)    the names built so far; the others are pending

// Dlg dialogs: the names built so far
PARTLY_BUILT_SCRIPT_CATEGORY(48,
    "DlgSetScriptNodeBlockingDefault", "DlgGetCurrentNode", "DlgGetCurrentDialog", "DlgGetUserTable", "DlgSetTrace",
    "DlgClearRuntimeState", "DlgResume", "DlgPause", "DlgStopAfterNodeCompletes", "DlgStop", "DlgIsRunning",
    "DlgWait", "DlgRunAndWait", "DlgRun", "DlgSetCallbackNodeEnd", "DlgSetCallbackNodeBegin",
    "DlgAddCallbackDialogEnd", "DlgAddCallbackDialogBegin", "DlgAddCallbackChoicesChanged",
    "DlgAddCallbackChoicesAvailable", "DlgIs20SystemEnabled", "DlgEnable20System",
    "DlgSetBehaviorAllowEndlessLangAliasChain",
    "DlgGetChoices", "DlgSelectChoice", "DlgPreSelectChoice", "DlgChoiceLeadsToUnplayedNode",
    "DlgObjectLeadsToUnplayedNode", "DlgChoicesGetDisplayProps", "DlgGetCurPlaybackController",
    "DlgResetSequenceNodeElements", "DlgResetConditionNodeElements", "DlgPreload",
    "DlgStartGetOutputIndex", "DlgGetJumpBehavior", "DlgIsObjVisible", "DlgGetNodeName", "DlgGetChainHeadNodes",
    "DlgCollectAllNodesInChain", "DlgCollectNodesOfType", "DlgEvaluateToNodeMultiType", "DlgEvaluateToNode",
    "DlgNodeGetJumpTarget", "DlgNodeGetChildNodes", "DlgNodeGetParentNode", "DlgNodeGetPrevNode", "DlgNodeGetNextNode",
    "DlgFindNode", "DlgTextNodeSetText", "DlgInsertNode", "DlgSetNodeIdle", "DlgForceSequenceNodeConditional",
    "DlgSetConditionNodeConditionalData", "DlgSetSequenceNodeConditionalData", "DlgSetSequenceNodeData",
    "DlgSetTimeCondition", "DlgAddExchangeText", "DlgSetScriptText", "DlgSetNodeName", "DlgNodeSetFloatRuleVisibility",
    "DlgNodeSetIntRuleVisibility", "DlgNodeSetScriptRuleVisibility", "DlgNodeSetBoolRuleVisibility",
    "DlgSetBoolRuleCondition", "DlgSetChore", "DlgSetJumpData", "DlgAddNode",
    "DlgGetActorAgentNames", "DlgFindAliases", "DlgClearExchangeChoreAgentRemap", "DlgSetExchangeChoreAgentRemap",
    "DlgGetExchangeNodeSpeakerNames", "DlgGetExchangeNodeSpeakers", "DlgGetExchangeNodeTextIDs",
    "DlgGetExchangeNodeText", "DlgExchangeGetChore", "DlgGetTextNodeText", "DlgObjectPropsGetProductionProps",
    "DlgObjectPropsGetToolProps", "DlgObjectPropsGetUserProps", "DlgUserPropIsLocal", "DlgSetObjUserPropsValue",
    "DlgGetObjUserPropsValue")
