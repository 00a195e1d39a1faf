#pragma once

// LightProbeData: a scene's baked light probes ("probe"). Each probe holds second-order
// spherical-harmonic lighting (nine coefficients for each of red, green and blue) packed at 16 bits,
// and the probes are the vertices of a tetrahedral mesh closed to the outside by hull cells. A
// render object keeps one LightProbeSample and asks Sample for the lighting at its reference point;
// the search starts at the cell of its previous answer.
//
// The stored form (LightProbeDataSerialize.cpp) is the described members, then the probe records as
// one raw block. Files of layout versions 0 and 1 held other members, converted on reading.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "core/geometry/TetrahedralMeshData.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

// The lighting of one point: nine coefficients of (r, g, b, a), the weights of the cell's corners
// and the cell the answer came from (the next search starts there).
struct LightProbeSample
{
    float mCoefficients[9][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                 {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    float mWeights[4] = {0, 0, 0, 0};
    int32_t mTetrahedron = -1;
};

class LightProbeData
{
public:
    static constexpr int32_t kCurrentVersion = 2;
    // A stored coefficient s stands for s * 32 / 32767, so coefficients cover [-32, 32].
    static constexpr float kCoefficientScale = 32.0f / 32767.0f;

    // One probe as stored: red, green and blue coefficients 0..8, then a zero pad.
    struct PackedProbe
    {
        int16_t mRed[9];
        int16_t mGreen[9];
        int16_t mBlue[9];
        int16_t mPad;
    };
    static_assert(sizeof(PackedProbe) == 56, "stored probe record is 56 bytes");

    // A cell as files of version 0 held it: corner and neighbour indices and the weight matrix,
    // whose columns 0..2 are the packed cell's rows.
    struct Tetrahedra
    {
        SArray<int, 4> mPointIndex;
        SArray<int, 4> mNeighbourIndex;
        Matrix4 mMatrix;
    };

    // A probe's coefficients as files of version 0 held them.
    struct ProbeSH
    {
        SArray<float, 9> mRed;
        SArray<float, 9> mGreen;
        SArray<float, 9> mBlue;
    };

    LightProbeData() = default;
    ~LightProbeData();
    LightProbeData(const LightProbeData&) = delete;
    LightProbeData& operator=(const LightProbeData&) = delete;

    // Bytes of the probe block for the count; -1 when negative or beyond int32.
    static int64_t ProbeBlockSizeFor(int64_t probeCount);
    // A probe block for mVertexCount probes (a block held before goes); false when the count is
    // invalid or the heap is exhausted.
    bool AllocateProbes();
    void FreeProbes();
    // Frees the mesh and the probes, leaving an empty resource.
    void Clear();

    // The lighting at a point; see LightProbeSample. Allocates nothing.
    void Sample(const Vector3& point, LightProbeSample& sample) const;

    // The legacy forms, converted as reading files of version 0 does.
    static TetrahedralMeshData::Tetrahedron ConvertLegacyTetrahedron(const Tetrahedra& legacy);
    static PackedProbe PackLegacyProbe(const ProbeSH& legacy);
    static int16_t PackLegacyCoefficient(float value);

    String mName;
    int32_t mVersion = 0;
    TetrahedralMeshData mTetrahedralMeshData;
    PackedProbe* mpProbes = nullptr;
    int32_t mProbeBlockSize = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LightProbeData>)
{
    return "LightProbeData";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LightProbeData::Tetrahedra>)
{
    return "LightProbeData::Tetrahedra";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LightProbeData::ProbeSH>)
{
    return "LightProbeData::ProbeSH";
}

template <>
MetaClassDescription* GetMetaClassDescription<LightProbeData>();
template <>
MetaClassDescription* GetMetaClassDescription<LightProbeData::Tetrahedra>();
template <>
MetaClassDescription* GetMetaClassDescription<LightProbeData::ProbeSH>();

// Start-up: the descriptions of the probe data, its legacy records and their arrays, and of
// Handle<LightProbeData>.
void RegisterLightProbeTypes();
