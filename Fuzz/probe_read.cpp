// libFuzzer target of light probe data ("probe"): the input is read as a binary meta stream into a
// LightProbeData, at layout version 2 or through the older layouts of versions 1 and 0 (their version
// files are saved at start). Data that reads must hold a mesh whose every index lies inside it and
// one probe record per vertex, and must write and read back to the same bytes. It is then sampled
// at points taken from the input, at points that are no number and far outside the hull: every
// answer names a cell of the mesh or keeps the record's cell, and a point that is no number gets
// zero lighting. Counts that the bytes cannot hold are refused before anything is allocated, so a
// run needs no more memory than its input (run with -rss_limit_mb=512 -malloc_limit_mb=64).
// With PROBE_READ_FUZZ_SEEDS=<folder> set, files of the three versions go there first.

#include "FuzzSupport.h"
#include "scene/SceneStartUp.h"
#include "scene/light/LightProbeContainers.h"
#include "scene/light/LightProbeData.h"
#include "scene/light/LightProbeTestMesh.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t kVersion1Layout = 0x0B0E0001;
constexpr uint32_t kVersion0Layout = 0x0B0E0000;

void SaveOlderProbeLayout(uint32_t crc, std::initializer_list<std::pair<const char*, MetaClassDescription*>> members)
{
    SerializedVersionInfo layout;
    layout.mTypeSymbolCrc = GetMetaClassDescription<LightProbeData>()->mHash;
    layout.mVersionCrc = crc;
    layout.mbBlocked = true;
    for (const auto& [name, type] : members)
    {
        SerializedVersionMemberDesc m;
        m.mName = name;
        m.mTypeSymbolCrc = type->mHash;
        m.mTypeName = type->GetName();
        m.mbBlocked = false;
        m.mSize = static_cast<uint32_t>(type->mClassSize);
        layout.mMembers.Push(m);
    }
    RequireFuzzSetUp(layout.Save(), "older probe layout");
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A stream assembled from pieces: each piece's stored bytes and the classes its own stream listed.
struct StreamBuilder
{
    std::vector<uint8_t> mSection;
    std::vector<std::pair<uint64_t, uint32_t>> mClasses;

    template <class T>
    void Piece(T& value)
    {
        Ptr<DataStream> target =
            CreateMemoryStream(ResourceAddress(Symbol("fuzz.piece"), ResourceAddress::eScheme_Memory), nullptr);
        MetaStream stream;
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        MetaClassDescription* type = GetMetaClassDescription<T>();
        GetSerializeOperation(type)(&value, type, nullptr, &stream);
        stream.Close();
        const std::vector<uint8_t> bytes = StreamBytes(target);
        const uint32_t classes = U32At(bytes, 16);
        const size_t header = 20 + 12 * static_cast<size_t>(classes);
        const uint32_t size = U32At(bytes, 4) & 0x7FFFFFFF;
        mSection.insert(mSection.end(), bytes.begin() + static_cast<long>(header),
                        bytes.begin() + static_cast<long>(header + size));
        for (uint32_t i = 0; i < classes; ++i)
        {
            uint64_t crc = 0;
            std::memcpy(&crc, bytes.data() + 20 + 12 * i, 8);
            Class(crc, U32At(bytes, 28 + 12 * i));
        }
    }
    void Class(uint64_t crc, uint32_t layout)
    {
        for (const auto& known : mClasses)
            if (known.first == crc)
                return;
        mClasses.push_back({crc, layout});
    }
    void Raw(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mSection.insert(mSection.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> Stream() const
    {
        std::vector<uint8_t> out = {'6', 'V', 'S', 'M'};
        auto u32 = [&out](uint32_t v) { Append(out, &v, 4); };
        u32(static_cast<uint32_t>(mSection.size()));
        u32(0);
        u32(0);
        u32(static_cast<uint32_t>(mClasses.size()));
        for (const auto& c : mClasses)
        {
            Append(out, &c.first, 8);
            u32(c.second);
        }
        out.insert(out.end(), mSection.begin(), mSection.end());
        return out;
    }
    static void Append(std::vector<uint8_t>& out, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
};

void WriteProbeSeeds(const char* folder)
{
    LightProbeData cell;
    RequireFuzzSetUp(LightProbeTest::BuildSingleCell(cell), "seed cell");
    cell.mName = "cell.probe";
    WriteSeedFile(folder, 0, ".probe", WriteFuzzObject(cell));
    LightProbeData grid;
    RequireFuzzSetUp(LightProbeTest::BuildGrid(grid, 2), "seed grid");
    WriteSeedFile(folder, 1, ".probe", WriteFuzzObject(grid));

    // Version 1: the counts as members, then the mesh block and the probe block raw.
    StreamBuilder v1;
    v1.Piece(cell.mName);
    int32_t words[3] = {1, cell.mTetrahedralMeshData.mTetrahedraCount, cell.mTetrahedralMeshData.mVertexCount};
    v1.Raw(words, sizeof(words));
    v1.Raw(cell.mTetrahedralMeshData.mpBlock, static_cast<size_t>(cell.mTetrahedralMeshData.mBlockSize));
    v1.Raw(cell.mpProbes, static_cast<size_t>(cell.mProbeBlockSize));
    v1.Class(GetMetaClassDescription<LightProbeData>()->mHash, kVersion1Layout);
    WriteSeedBytes(folder, 2, ".probe", v1.Stream());

    // Version 0: the arrays, here of the single cell and its hull cells in the older form.
    DCArray<LightProbeData::Tetrahedra> cells;
    for (int32_t t = 0; t < cell.mTetrahedralMeshData.mTetrahedraCount; ++t)
    {
        const TetrahedralMeshData::Tetrahedron& packed = cell.mTetrahedralMeshData.mpTetrahedra[t];
        LightProbeData::Tetrahedra* legacy = cells.AddDefault();
        for (int k = 0; k < 4; ++k)
        {
            legacy->mPointIndex[k] = packed.mCorners[k] >= TetrahedralMeshData::kHullQuadratic
                                         ? static_cast<int>(packed.mCorners[k]) - 0x10000
                                         : packed.mCorners[k];
            legacy->mNeighbourIndex[k] = packed.mNeighbours[k];
        }
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 4; ++r)
                legacy->mMatrix.m[r][k] = packed.mRows[k][r];
    }
    DCArray<Vector3> vertices;
    DCArray<Vector3> hullRays;
    DCArray<LightProbeData::ProbeSH> probes;
    for (int32_t v = 0; v < cell.mTetrahedralMeshData.mVertexCount; ++v)
    {
        vertices.Push(cell.mTetrahedralMeshData.mpVertices[v]);
        hullRays.Push(cell.mTetrahedralMeshData.mpHullVectors[v]);
        LightProbeData::ProbeSH* probe = probes.AddDefault();
        for (int i = 0; i < 9; ++i)
        {
            probe->mRed[i] = static_cast<float>(v + i);
            probe->mGreen[i] = -40.0f;
            probe->mBlue[i] = 0.25f * static_cast<float>(i);
        }
    }
    StreamBuilder v0;
    v0.Piece(cell.mName);
    v0.Piece(cells);
    v0.Piece(vertices);
    v0.Piece(hullRays);
    v0.Piece(probes);
    v0.Class(GetMetaClassDescription<LightProbeData>()->mHash, kVersion0Layout);
    const std::vector<uint8_t> v0Bytes = v0.Stream();
    WriteSeedBytes(folder, 3, ".probe", v0Bytes);

    // The older seeds must read, or they seed nothing.
    LightProbeData back;
    RequireFuzzSetUp(ReadFuzzObject(FuzzInputStream(v1.Stream().data(), v1.Stream().size()), back), "v1 seed");
    LightProbeData back0;
    RequireFuzzSetUp(ReadFuzzObject(FuzzInputStream(v0Bytes.data(), v0Bytes.size()), back0), "v0 seed");
}

bool AllZero(const LightProbeSample& sample)
{
    for (const auto& coefficient : sample.mCoefficients)
        for (float c : coefficient)
            if (c != 0.0f)
                return false;
    return true;
}

void SampleAt(const LightProbeData& data, LightProbeSample& sample, const Vector3& point)
{
    const int32_t before = sample.mTetrahedron;
    data.Sample(point, sample);
    const int32_t cells = data.mTetrahedralMeshData.mTetrahedraCount;
    if (sample.mTetrahedron != before && (sample.mTetrahedron < 0 || sample.mTetrahedron >= cells))
        std::abort();
    const bool number = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    if (!number && !AllZero(sample))
        std::abort();
}

void Use(const LightProbeData& data, const uint8_t* bytes, size_t size)
{
    const TetrahedralMeshData& mesh = data.mTetrahedralMeshData;
    if (!mesh.Validate() || data.mProbeBlockSize != mesh.mVertexCount * 56)
        std::abort();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LightProbeSample sample;
    const Vector3 fixed[] = {Vector3(nan, 0, 0),   Vector3(0, nan, nan),    Vector3(inf, -inf, 0),
                             Vector3(1e30f, 0, 0), Vector3(-1e6f, 1e6f, 3), Vector3(0.1f, 0.2f, 0.3f),
                             Vector3(2, 2, 2),     Vector3(-5, 0.5f, 0.5f)};
    for (const Vector3& p : fixed)
        SampleAt(data, sample, p);
    for (int32_t v = 0; v < mesh.mVertexCount && v < 8; ++v)
        SampleAt(data, sample, mesh.mpVertices[v] + mesh.mpHullVectors[v]);
    // Points from the input's last bytes, twelve at a time.
    for (size_t at = size >= 12 * 16 ? size - 12 * 16 : 0; at + 12 <= size; at += 12)
    {
        float xyz[3];
        std::memcpy(xyz, bytes + at, 12);
        SampleAt(data, sample, Vector3(xyz[0], xyz[1], xyz[2]));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    StartVersionFileFolder("probe");
    MetaClassDescription* text = GetMetaClassDescription<String>();
    MetaClassDescription* int32 = GetMetaClassDescription<int32_t>();
    SaveOlderProbeLayout(kVersion1Layout,
                         {{"mName", text}, {"mVersion", int32}, {"mTetrahedraCount", int32}, {"mProbeCount", int32}});
    SaveOlderProbeLayout(kVersion0Layout,
                         {{"mName", text},
                          {"mTetrahedra", GetMetaClassDescription<DCArray<LightProbeData::Tetrahedra>>()},
                          {"mVertices", GetMetaClassDescription<DCArray<Vector3>>()},
                          {"mHullRays", GetMetaClassDescription<DCArray<Vector3>>()},
                          {"mProbeSH", GetMetaClassDescription<DCArray<LightProbeData::ProbeSH>>()}});
    if (const char* folder = std::getenv("PROBE_READ_FUZZ_SEEDS"))
        WriteProbeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<LightProbeData>(data, size, [&](LightProbeData& probe) { Use(probe, data, size); });
    return 0;
}
