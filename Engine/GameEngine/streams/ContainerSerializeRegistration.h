#pragma once

// Start-up: adds the serialise operations (eMetaOpId_Serialize, eMetaOpId_SerializeComplete) to the
// descriptions of the container instantiations that the engine describes up front. Run it before
// anything is serialised (the default serialiser caches each class's member operations on first
// use). Re-running adds nothing.
void RegisterContainerSerializeOperations();
