// Script functions of script/ScriptFunctionList.inl that this folder's subsystems own and that are
// not built yet (Tests/engine/ScriptFunctionCompletenessTest.cpp). The owner that builds a category
// removes its line here in the same change, or, for a category built in parts, names what is built:
//   PENDING_SCRIPT_CATEGORY(number)                      every name of the category is pending
//   PENDING_SCRIPT_FUNCTION("name")                      one name of an otherwise built category
//   PARTLY_BUILT_SCRIPT_CATEGORY(number, "name", ...)    the names built so far; the others are pending

// agents and movies: the names built so far
PARTLY_BUILT_SCRIPT_CATEGORY(3,
    "AgentAddOnDestroyCallback", "AgentIsValid", "AgentIsReferenced", "AgentGetScene", "AgentRestore",
    "AgentInsert", "AgentSetName", "AgentGetName", "AgentExistsInScene", "AgentExists", "AgentFindInScene",
    "AgentFind", "AgentPreLoad", "AgentDestroy", "AgentDuplicate", "AgentCreate", "AgentTurnTowards",
    "AgentGetAnglesTo", "AgentRotateToLocal", "AgentRotateToWorld", "AgentWorldToLocal", "AgentLocalToWorld",
    "AgentDistanceToAgent", "AgentFacePos", "AgentSetWorldPos", "AgentHasNode", "AgentGetWorldPos",
    "AgentSetWorldRotFromQuat", "AgentSetWorldRot", "AgentGetWorldRotQuat", "AgentGetWorldRot",
    "AgentGetRightVec", "AgentGetForwardVec", "AgentIncRot", "AgentIncYRot", "AgentSetRotFromQuat",
    "AgentSetRot", "AgentGetQuat", "AgentGetRot", "AgentSetPos", "AgentGetPos", "AgentIsParentProperty",
    "AgentImportAgentPropertyKeyValues", "AgentImportPropertyKeyValues", "AgentRemovePropertyKeyValues",
    "AgentSetSceneProperty", "AgentSetProperty", "AgentHasProperty", "AgentGetProperty",
    "AgentGetClassProperties", "AgentGetSceneProperties", "AgentGetRuntimeProperties",
    "AgentGetTransientProperties", "AgentGetProperties", "AgentGetAttachments", "AgentGetChildren",
    "AgentGetChild", "AgentHasChild", "AgentGetParentNode", "AgentGetParent", "AgentIsAncestor", "AgentDetach",
    "AgentAttachToNode", "AgentAttach", "AgentGetCorner", "AgentIsOnScreen", "AgentGetSelectionCenter",
    "AgentDistanceToScreenPos", "AgentGetPixelScale", "AgentSetSelectable", "AgentGetWorldPosFromCursorPos",
    "AgentSetWorldPosFromCursorPos", "AgentGetWorldPosFromScreenPos", "AgentSetWorldPosFromScreenPos",
    "AgentGetSelectionScreenPos", "AgentSetWorldPosFromLogicalScreenPos", "AgentGetLogicalScreenPos",
    "AgentGetScreenPos", "AgentContaining", "AgentCollide", "AgentSelectionIsOccluded",
    "IsAgentAtLogicalScreenPos", "AgentsAtLogicalScreenPos", "AgentAtLogicalScreenPos", "AgentAtScreenPos",
    "AgentIsUnderCursor", "AgentAtCursorPos",
    // the mesh layer's
    "AgentGetControllers", "AgentGetPriorityOfHighestPriorityContoller", "AgentHasAlphaBlendedTexture",
    "AgentSetLightingForAllTextures", "AgentResetSkeletonHomogenousInfo", "AgentEnableMover", "AgentGetCamera",
    "AgentIsHidden", "AgentHide", "MovieGetDuration", "MovieSetTime", "MovieGetTime", "MovieGetStatus")
// scenes: the names built so far
PARTLY_BUILT_SCRIPT_CATEGORY(23,
    "SceneSetAsyncRemoveSpeed", "SceneSetAsyncAddSpeed", "ScenePreload",
    "SceneSetSkipRenderResroucesDuringPreload", "ScenePrepareToRender", "SceneRemoveAll", "SceneRemoveAsync",
    "SceneRemove", "SceneGetAgentPriority", "SceneSetAgentPriorities", "SceneCallOnAgentSetupCallbacks",
    "SceneAddWithOptions", "SceneAdd", "SceneOpen", "SceneRemoveOnCameraChangeCallback",
    "SceneAddOnCameraChangeCallback", "SceneGetSelectableAgentsInCamera", "SceneGetSelectableAgents",
    "SceneGetAgents", "SceneGetAgentNames", "SceneGetActiveSceneNames", "SceneGetBottomScene",
    "SceneIsActiveByName", "SceneIsActive", "SceneFind", "SceneGetSceneAgent", "SceneGetReferencedScene",
    "SceneGetSceneCamera", "SceneGetCamera", "SceneIsHidden", "SceneHide", "DbgSceneDumpLightInfo",
    "SceneGetAgentAttachAgent", "SceneRestoreAllAgents", "SceneSetRenderPriority",
    "SceneGetAgentScenePropNames", "SceneGetAgentSceneProps", "SceneDeleteAgent",
    "SceneSetAgentStartQuaternion", "SceneSetAgentStartPosition", "SceneAddAgent", "SceneAddReference",
    "SceneCaptureAgentInfo")
