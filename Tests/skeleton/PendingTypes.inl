// Types of the catalogue (support/RegisteredTypeCatalogue.inl) that this folder's subsystems own
// and start-up registration does not describe yet. An owner that lands a type deletes its line here
// (Tests/engine/TypeRegistrationCompletenessTest.cpp fails while a described type is still listed).
// Enum wrappers marked "described with" exist already and are described once their holder is.

PENDING("Procedural_LookAt", "skeletons, inverse kinematics and look-at")
PENDING("Procedural_LookAt::Constraint", "skeletons, inverse kinematics and look-at")
PENDING("DCArray<Procedural_LookAt::Constraint>", "containers")
PENDING("ProceduralEyes", "skeletons, inverse kinematics and look-at")
PENDING("Procedural_LookAt::EnumLookAtComputeStage", "skeletons, inverse kinematics and look-at (described with Procedural_LookAt)")
