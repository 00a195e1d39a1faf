#pragma once

// Start-up: builds the descriptions of the mesh render object's instance records, then the
// descriptions of their containers with the containers' stream operations.
void RegisterMeshRecordTypes();
