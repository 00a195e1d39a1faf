// Script functions of script/ScriptFunctionList.inl that this folder's subsystems own and that are
// not built yet (Tests/engine/ScriptFunctionCompletenessTest.cpp). The owner that builds a category
// removes its line here in the same change, or, for a category built in parts, names what is built:
//   PENDING_SCRIPT_CATEGORY(number)                      every name of the category is pending
//   PENDING_SCRIPT_FUNCTION("name")                      one name of an otherwise built category
//   PARTLY_BUILT_SCRIPT_CATEGORY(number, "name", ...)    the names built so far; the others are pending

