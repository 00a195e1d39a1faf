#include <cmath>

#include "particles/ParticleEmitterState.h"

float ParticleEmitterState::ComputeCameraAngleFade(const ParticleEmitterState& state)
{
    const float c = state.mCameraAngleAlpha;
    if (c == 0.0f)
        return 1.0f;
    const Vector3 toEmitter = state.mWorldPosition - state.mCameraPosition;
    const float squared = toEmitter.x * toEmitter.x + toEmitter.y * toEmitter.y + toEmitter.z * toEmitter.z;
    const float length = squared - 1e-20f >= 0.0f ? std::sqrt(squared) : 1.0f;
    const Vector3 unit = toEmitter * (1.0f / length);
    const float* axis = state.mWorldMatrix.m[2];
    const float a = 1.0f - std::fabs(axis[0] * unit.x + axis[1] * unit.y + axis[2] * unit.z + axis[3]);
    const float falloff = state.mCameraAngleAlphaFalloff;
    const float f = FadeMax(std::fabs(falloff), 1.1920929e-7f);
    const float m = FadeMin(a, f) / f;
    const float q = (FadeMax(a, 1.0f - f) - (1.0f - f)) / f;
    const float r = falloff >= 0.0f ? c * m : c * (1.0f - q);
    const float l = (c + 1.0f) * 0.5f;
    return FadeMin((1.0f - std::fabs(r)) * (1.0f - l) + l * r + (1.0f - std::fabs(c)), 1.0f);
}
