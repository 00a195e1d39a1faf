// libFuzzer target of walk boxes ("wbox"): the input is read as a meta stream of WalkBoxes. What
// reads must hold only vertex indices inside its vertices and no quads, answer triangle searches
// at points from the input (NaN among them) with -1 or a triangle, give no NaN corner scale for
// triangles of moderate size, survive a vertex edit and a search after it, plan paths between points
// from the input that are finite and no longer than asked (or no path at all), snap points onto
// them finitely, and write and read back with the same counts. With WALKBOXES_READ_FUZZ_SEEDS=<folder> set, seeds
// written by the engine's own writer are put there.

#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "chore/WalkPath.h"
#include "movement/MovementStartUp.h"
#include "movement/WalkBoxPathSearch.h"
#include "scene/WalkBoxes.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
Ptr<DataStream> WriteWalkBoxes(WalkBoxes& boxes)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.wbox"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &boxes, GetMetaClassDescription<WalkBoxes>());
    stream.Close();
    return target;
}

bool ReadWalkBoxes(const Ptr<DataStream>& source, WalkBoxes& boxes)
{
    MetaStream stream;
    return stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) &&
           MetaSerializeObject(&stream, &boxes, GetMetaClassDescription<WalkBoxes>()) == eMetaOp_Succeed;
}

void WriteWalkBoxSeeds(const char* folder)
{
    WalkBoxes floor;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            floor.mVerts.AddDefault()->mPos = Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    for (int q = 0; q < 4; ++q)
    {
        const int a = (q / 2) * 3 + q % 2;
        WalkBoxes::Quad* quad = floor.mQuads.AddDefault();
        quad->mVerts[0] = a;
        quad->mVerts[1] = a + 1;
        quad->mVerts[2] = a + 3;
        quad->mVerts[3] = a + 4;
    }
    WriteSeedBytes(folder, 0, ".wbox", StreamBytes(WriteWalkBoxes(floor)));
    // Written again: now triangles with their derived data, no quads.
    WriteSeedBytes(folder, 1, ".wbox", StreamBytes(WriteWalkBoxes(floor)));
    WalkBoxes flat;
    flat.AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), true);
    WriteSeedBytes(folder, 2, ".wbox", StreamBytes(WriteWalkBoxes(flat)));
}

void CheckWalkBoxes(WalkBoxes& boxes, const uint8_t* data, size_t size)
{
    if (boxes.mQuads.GetSize() != 0 || !boxes.IndicesAreValid())
        std::abort();
    for (size_t at = 0; at + 12 <= size && at < 12 * 16; at += 12)
    {
        Vector3 point;
        std::memcpy(&point, data + at, sizeof(point));
        const int32_t found = boxes.FindTriangle(point);
        if (found < -1 || found >= boxes.mTris.GetSize())
            std::abort();
    }
    // Paths between pairs of input points, and points snapped onto the walk boxes: finite.
    for (size_t at = 0; at + 28 <= size && at < 28 * 4; at += 28)
    {
        WalkBoxPathRequest request;
        std::memcpy(&request.mStart, data + at, sizeof(Vector3));
        std::memcpy(&request.mGoal, data + at + 12, sizeof(Vector3));
        std::memcpy(&request.mWalkRadius, data + at + 24, sizeof(float));
        WalkPath path;
        const WalkBoxPathResult result = FindWalkBoxPath(boxes, request, &path);
        const float length = path.GetLength();
        if (result == WalkBoxPathResult::NoPath ? path.GetSegmentCount() != 0
                                                : !std::isfinite(length) || length > request.mMaxLength)
            std::abort();
        for (float d = 0.0f; d <= length && d < 64.0f; d += 0.5f)
        {
            const Vector3 p = path.GetPosition(d);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
        }
        Vector3 snapped;
        if (boxes.PosOnWalkBoxes(request.mStart, request.mWalkRadius, &snapped, false, -1.0f) &&
            (std::isnan(snapped.x) || std::isnan(snapped.y) || std::isnan(snapped.z)))
            std::abort();
    }
    // Corners of moderate size give scales that are finite or infinite (no area), never NaN.
    const auto moderate = [&boxes](int index) {
        const Vector3& p = boxes.mVerts[index].mPos;
        return std::fabs(p.x) < 1e6f && std::fabs(p.y) < 1e6f && std::fabs(p.z) < 1e6f;
    };
    for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
    {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        if (!moderate(tri.mVerts[0]) || !moderate(tri.mVerts[1]) || !moderate(tri.mVerts[2]))
            continue;
        for (float scale : tri.mVertScales)
            if (std::isnan(scale))
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    if (const char* folder = std::getenv("WALKBOXES_READ_FUZZ_SEEDS"))
        WriteWalkBoxSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.wbox"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    WalkBoxes boxes;
    if (!ReadWalkBoxes(source, boxes))
        return 0;
    CheckWalkBoxes(boxes, data, size);
    if (boxes.mVerts.GetSize() > 0)
    {
        boxes.SetVertexPos(0, Vector3(0.5f, 0.0f, 0.5f));
        CheckWalkBoxes(boxes, data, size);
    }

    WalkBoxes again;
    if (!ReadWalkBoxes(WriteWalkBoxes(boxes), again) || again.mTris.GetSize() != boxes.mTris.GetSize() ||
        again.mVerts.GetSize() != boxes.mVerts.GetSize())
        std::abort();
    return 0;
}
