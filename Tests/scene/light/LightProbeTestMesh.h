#pragma once

// Probe data made by hand for the light probe tests, fuzz target and benchmark: one tetrahedron
// closed by its four hull cells (the hull cells' polynomial puts a point X on the face scaled by
// s = 1 + t about the centre), or a grid of cubes split into six tetrahedra each.

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "core/geometry/TetrahedralMeshData.h"
#include "core/math/Vector3.h"
#include "scene/light/LightProbeData.h"

namespace LightProbeTest
{
using Tet = TetrahedralMeshData::Tetrahedron;

inline float Det(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return Dot(a, Cross(b, c));
}

// Rows of the inverse of the matrix whose columns are v_k - v_3, so that weight k = row k . (P - v3).
inline void SetInteriorRows(Tet& cell, const Vector3 (&v)[4])
{
    const Vector3 c0 = v[0] - v[3], c1 = v[1] - v[3], c2 = v[2] - v[3];
    const float det = Det(c0, c1, c2);
    const Vector3 rows[3] = {Cross(c1, c2) / det, Cross(c2, c0) / det, Cross(c0, c1) / det};
    for (int k = 0; k < 3; ++k)
    {
        cell.mRows[k][0] = rows[k].x;
        cell.mRows[k][1] = rows[k].y;
        cell.mRows[k][2] = rows[k].z;
        cell.mRows[k][3] = 0.0f;
    }
}

// Probe v's stored coefficient i of channel c (0 red, 1 green, 2 blue).
inline int16_t StoredValue(int32_t v, int c, int i)
{
    return static_cast<int16_t>((v * 3 + c) * 1000 + i * 97 - 9000);
}

inline void FillProbes(LightProbeData& data)
{
    for (int32_t v = 0; v < data.mTetrahedralMeshData.mVertexCount; ++v)
    {
        LightProbeData::PackedProbe& probe = data.mpProbes[v];
        for (int i = 0; i < 9; ++i)
        {
            probe.mRed[i] = StoredValue(v, 0, i);
            probe.mGreen[i] = StoredValue(v, 1, i);
            probe.mBlue[i] = StoredValue(v, 2, i);
        }
        probe.mPad = 0;
    }
}

inline const Vector3 kCorners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
inline const Vector3 kCentre(0.25f, 0.25f, 0.25f);
// Hull face f is the face opposite corner f of the interior cell, stored as cell f + 1, ordered so
// that cross(a - b, b - c) points outward.
inline const int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

// Five cells over four probes: the unit corner tetrahedron and its four quadratic hull cells.
inline bool BuildSingleCell(LightProbeData& data)
{
    TetrahedralMeshData& mesh = data.mTetrahedralMeshData;
    mesh.mTetrahedraCount = 5;
    mesh.mVertexCount = 4;
    if (!mesh.Allocate() || !data.AllocateProbes())
        return false;
    for (int v = 0; v < 4; ++v)
    {
        mesh.mpVertices[v] = kCorners[v];
        mesh.mpHullVectors[v] = kCorners[v] - kCentre;
    }
    Tet& inner = mesh.mpTetrahedra[0];
    std::memset(&inner, 0, sizeof(inner));
    SetInteriorRows(inner, kCorners);
    for (int k = 0; k < 4; ++k)
    {
        inner.mNeighbours[k] = k + 1;
        inner.mCorners[k] = static_cast<uint16_t>(k);
    }
    for (int f = 0; f < 4; ++f)
    {
        Tet& hull = mesh.mpTetrahedra[f + 1];
        std::memset(&hull, 0, sizeof(hull));
        const int* face = kFaces[f];
        const Vector3 ua = kCorners[face[0]] - kCentre, ub = kCorners[face[1]] - kCentre,
                      uc = kCorners[face[2]] - kCentre;
        const Vector3 q = (Cross(ua, ub) + Cross(ub, uc) + Cross(uc, ua)) / Det(ua, ub, uc);
        const float gq = Dot(kCentre, q);
        // (1 + t)(1 + t - m) with m = X.q - g.q: the root t = m - 1 >= 0 outside the face.
        auto setRow = [&](int k, float mScale, float constant) {
            hull.mRows[k][0] = -mScale * q.x;
            hull.mRows[k][1] = -mScale * q.y;
            hull.mRows[k][2] = -mScale * q.z;
            hull.mRows[k][3] = constant + mScale * gq;
        };
        setRow(0, 0.0f, 1.0f);
        setRow(1, 1.0f, 2.0f);
        setRow(2, 1.0f, 1.0f);
        for (int k = 0; k < 3; ++k)
        {
            hull.mCorners[k] = static_cast<uint16_t>(face[k]);
            hull.mNeighbours[k] = face[k] + 1;
        }
        hull.mCorners[3] = TetrahedralMeshData::kHullQuadratic;
        hull.mNeighbours[3] = 0;
    }
    FillProbes(data);
    return mesh.Validate();
}

// n x n x n unit cubes, each split into the six tetrahedra around its main diagonal (the split
// matches across shared faces); faces on the outside name their own cell as neighbour.
inline bool BuildGrid(LightProbeData& data, int n)
{
    TetrahedralMeshData& mesh = data.mTetrahedralMeshData;
    const int side = n + 1;
    mesh.mTetrahedraCount = 6 * n * n * n;
    mesh.mVertexCount = side * side * side;
    if (!mesh.Allocate() || !data.AllocateProbes())
        return false;
    auto vertexIndex = [side](int x, int y, int z) { return (z * side + y) * side + x; };
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int v = vertexIndex(x, y, z);
                mesh.mpVertices[v] = Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                mesh.mpHullVectors[v] = Vector3(0, 0, 0);
            }
    static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::map<std::tuple<int, int, int>, std::pair<int, int>> faces; // sorted corners -> (cell, corner)
    int cellIndex = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (const auto& order : kOrders)
                {
                    int p[3] = {x, y, z};
                    int corners[4];
                    corners[0] = vertexIndex(p[0], p[1], p[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        ++p[order[step]];
                        corners[step + 1] = vertexIndex(p[0], p[1], p[2]);
                    }
                    Tet& cell = mesh.mpTetrahedra[cellIndex];
                    std::memset(&cell, 0, sizeof(cell));
                    Vector3 v[4];
                    for (int k = 0; k < 4; ++k)
                    {
                        cell.mCorners[k] = static_cast<uint16_t>(corners[k]);
                        cell.mNeighbours[k] = cellIndex;
                        v[k] = mesh.mpVertices[corners[k]];
                    }
                    SetInteriorRows(cell, v);
                    for (int k = 0; k < 4; ++k)
                    {
                        int f[3], m = 0;
                        for (int j = 0; j < 4; ++j)
                            if (j != k)
                                f[m++] = corners[j];
                        if (f[0] > f[1])
                            std::swap(f[0], f[1]);
                        if (f[1] > f[2])
                            std::swap(f[1], f[2]);
                        if (f[0] > f[1])
                            std::swap(f[0], f[1]);
                        const auto key = std::make_tuple(f[0], f[1], f[2]);
                        const auto found = faces.find(key);
                        if (found == faces.end())
                        {
                            faces[key] = {cellIndex, k};
                            continue;
                        }
                        cell.mNeighbours[k] = found->second.first;
                        mesh.mpTetrahedra[found->second.first].mNeighbours[found->second.second] = cellIndex;
                    }
                    ++cellIndex;
                }
    FillProbes(data);
    return mesh.Validate();
}
} // namespace LightProbeTest
