#pragma once

// Stand-in for the mesh resource until meshes are built: its described name, extension ("d3dmesh")
// and render-resource flag, so that handles and animated mesh values can name meshes. Its
// description has no members and no object functions, so no mesh is created or loaded yet; the
// full description comes with the mesh renderer.

#include "meta/MetaFwd.h"

class D3DMesh
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<D3DMesh>)
{
    return "D3DMesh";
}
template <>
MetaClassDescription* GetMetaClassDescription<D3DMesh>();
