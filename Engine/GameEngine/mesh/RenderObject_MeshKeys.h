#pragma once

// The mesh render object's key bindings: one row per binding, in binding order, naming the key and
// making the delegate that calls the setter. "Render LightEnv Bake Enable", "Render Lightmap Scale"
// and "Render Lightmap UV Generation" of the module have no row: nothing at run time reads them.
// Each "Render NPR Line" key has two rows (the line value and its alpha twin).

#include <cstddef>

#include "core/text/Symbol.h"

class FunctionBase;
class PropertySet;
class RenderObject_Mesh;

struct MeshKeyRow
{
    const char* mpKeyName;
    FunctionBase* (*mpMakeDelegate)(RenderObject_Mesh& mesh);
};

// The rows, in binding order.
const MeshKeyRow* GetMeshKeyRows(size_t& count);
// The key of a row (its name as a symbol, built once).
const Symbol& GetMeshKeyRowSymbol(size_t row);

// Adds one delegate per row to the set's key callbacks; a delegate the pool cannot give is
// reported and its key left unbound.
void BindMeshKeys(RenderObject_Mesh& mesh, PropertySet& props);
