#pragma once

// Outcome of loading a packed interpolation mesh (TetrahedralMeshData, DelaunayTriangleSet)
// from bytes. Everything but eMeshLoad_OK leaves the mesh empty.
enum MeshLoadResult
{
    eMeshLoad_OK = 0,
    eMeshLoad_Truncated,   // fewer bytes than the counts require
    eMeshLoad_BadCounts,   // a negative count, or a block too large to describe
    eMeshLoad_BadIndex,    // a neighbour or corner index outside its array
    eMeshLoad_OutOfMemory, // the block could not be allocated
};

// Printable name of a load result, for log lines and test messages.
const char* MeshLoadResultName(MeshLoadResult result);
