#pragma once

// Vertex sample buffers for tests: made from, read into and compared with lists of samples.

#include <vector>

#include <gtest/gtest.h>

#include "animation/QXVertexSampleDataBase.h"
#include "core/math/Vector3.h"

using Samples = std::vector<Vector3>;

// A buffer of its own holding the given samples.
inline Ptr<QXVertexSampleDataBase> MakeSamples(const Samples& samples)
{
    Ptr<QXVertexSampleDataBase> pointer;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::Create(pointer);
    EXPECT_TRUE(data->Resize(static_cast<int32_t>(samples.size())));
    for (size_t i = 0; i < samples.size(); ++i)
        data->SetSample(static_cast<int32_t>(i), &samples[i]);
    return pointer;
}

inline Samples ReadSamples(const QXVertexSampleDataBase* data)
{
    Samples samples;
    for (int32_t i = 0; data != nullptr && i < data->mNumVerts; ++i)
    {
        const float* v = data->GetPosition(i);
        samples.emplace_back(v[0], v[1], v[2]);
    }
    return samples;
}

inline void ExpectSamples(const QXVertexSampleDataBase* data, const Samples& expected)
{
    const Samples actual = ReadSamples(data);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(actual[i].z, expected[i].z) << i;
    }
}
