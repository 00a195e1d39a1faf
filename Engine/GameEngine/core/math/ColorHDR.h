#pragma once

// A colour with an intensity: r, g, b and a separate brightness factor (a new one has intensity 1).
struct ColorHDR
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float intensity = 1.0f;
};
