// Math kernels: transforming points by a Matrix4 and multiplying and normalising quaternions,
// each beside a plain hand-written loop over raw floats doing the same arithmetic.

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr size_t kMathKernelsPoints = 1u << 20; // about a million
constexpr size_t kQuaternions = 1u << 16;

float Value(size_t i, int salt)
{
    return static_cast<float>((i * 2654435761u + static_cast<size_t>(salt) * 40503u) % 2001u) / 1000.0f - 1.0f;
}

Matrix4 TestMatrix()
{
    Matrix4 m;
    m.FromScaleRotationTranslation(Vector3(1.5f, 0.5f, 2.0f), Quaternion(0.1f, 0.3f, -0.2f, 0.927f),
                                   Vector3(3.0f, -4.0f, 5.0f));
    return m;
}

void PerElement(benchmark::State& state, size_t count)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TransformPoints_Engine(benchmark::State& state)
{
    std::vector<Vector3> in(kMathKernelsPoints), out(kMathKernelsPoints);
    for (size_t i = 0; i < kMathKernelsPoints; ++i)
        in[i] = Vector3(Value(i, 1), Value(i, 2), Value(i, 3));
    const Matrix4 m = TestMatrix();
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMathKernelsPoints; ++i)
            out[i] = in[i] * m;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerElement(state, kMathKernelsPoints);
}
BENCHMARK(BM_TransformPoints_Engine);

void BM_TransformPoints_HandLoop(benchmark::State& state)
{
    std::vector<float> in(kMathKernelsPoints * 3), out(kMathKernelsPoints * 3);
    for (size_t i = 0; i < kMathKernelsPoints; ++i)
    {
        in[i * 3 + 0] = Value(i, 1);
        in[i * 3 + 1] = Value(i, 2);
        in[i * 3 + 2] = Value(i, 3);
    }
    const Matrix4 matrix = TestMatrix();
    float m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = matrix.m[r][c];
    for (auto _ : state)
    {
        const float* src = in.data();
        float* dst = out.data();
        for (size_t i = 0; i < kMathKernelsPoints; ++i, src += 3, dst += 3)
        {
            const float x = src[0], y = src[1], z = src[2];
            dst[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
            dst[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            dst[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerElement(state, kMathKernelsPoints);
}
BENCHMARK(BM_TransformPoints_HandLoop);

void BM_QuaternionMultiplyNormalize_Engine(benchmark::State& state)
{
    std::vector<Quaternion> a(kQuaternions), b(kQuaternions), out(kQuaternions);
    for (size_t i = 0; i < kQuaternions; ++i)
    {
        a[i] = Quaternion(Value(i, 1), Value(i, 2), Value(i, 3), Value(i, 4));
        b[i] = Quaternion(Value(i, 5), Value(i, 6), Value(i, 7), Value(i, 8));
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < kQuaternions; ++i)
        {
            Quaternion q = a[i] * b[i];
            q.Normalize();
            out[i] = q;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerElement(state, kQuaternions);
}
BENCHMARK(BM_QuaternionMultiplyNormalize_Engine);

void BM_QuaternionMultiplyNormalize_HandLoop(benchmark::State& state)
{
    std::vector<float> a(kQuaternions * 4), b(kQuaternions * 4), out(kQuaternions * 4);
    for (size_t i = 0; i < kQuaternions; ++i)
        for (int k = 0; k < 4; ++k)
        {
            a[i * 4 + k] = Value(i, 1 + k);
            b[i * 4 + k] = Value(i, 5 + k);
        }
    for (auto _ : state)
    {
        for (size_t i = 0; i < kQuaternions; ++i)
        {
            const float* p = &a[i * 4];
            const float* q = &b[i * 4];
            float x = p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1];
            float y = p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0];
            float z = p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3];
            float w = p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2];
            const float squared = x * x + y * y + z * z + w * w;
            if (squared < 1e-20f)
            {
                x = y = z = 0.0f;
                w = 1.0f;
            }
            else
            {
                const float length = std::sqrt(squared);
                x /= length;
                y /= length;
                z /= length;
                w /= length;
            }
            float* o = &out[i * 4];
            o[0] = x;
            o[1] = y;
            o[2] = z;
            o[3] = w;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerElement(state, kQuaternions);
}
BENCHMARK(BM_QuaternionMultiplyNormalize_HandLoop);
} // namespace
