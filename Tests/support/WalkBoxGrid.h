#pragma once

// A floor of side x side unit quads at y = 0 as walk boxes store it before a read converts it: the
// vertices row by row, each quad (a, a + 1, a + side + 1, a + side + 2), without the cells listed
// as holes (x, z of their lower corner). Tests and benchmarks of walk boxes build on it.

#include <algorithm>
#include <vector>

#include "scene/WalkBoxes.h"

struct WalkBoxCell
{
    int x;
    int z;
};

inline WalkBoxes MakeWalkBoxGrid(int side, const std::vector<WalkBoxCell>& holes = {})
{
    WalkBoxes grid;
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x)
            grid.mVerts.AddDefault()->mPos = Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            if (std::any_of(holes.begin(), holes.end(), [&](const WalkBoxCell& c) { return c.x == x && c.z == z; }))
                continue;
            const int a = z * (side + 1) + x;
            WalkBoxes::Quad* quad = grid.mQuads.AddDefault();
            quad->mVerts[0] = a;
            quad->mVerts[1] = a + 1;
            quad->mVerts[2] = a + side + 1;
            quad->mVerts[3] = a + side + 2;
        }
    return grid;
}
