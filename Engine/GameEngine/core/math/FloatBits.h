#pragma once

// A float's bit pattern and back, at compile time too. Besides packing floats into GPU words, it lets
// a float travel as a template argument (clang 14, the fuzz build's, takes no float ones):
// FloatBits(x) there, BitsFloat(bits) where it is used.

#include <bit>
#include <cstdint>

constexpr uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}
constexpr float BitsFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}
