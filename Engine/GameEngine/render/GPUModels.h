#pragma once

// The GPU models known by name, and the rules that read a model number from an adapter description
// when no model name matches. RenderDevice::DetectGPUModel searches the table.

#include <cstddef>
#include <cstdint>

class String;

struct GPUModelRow
{
    const char* name;
    int32_t gpuId;
};

// The model table, in its search order: the first row whose name occurs in a description wins, so a
// shorter name listed before a longer one it begins ("Adreno 30" before "Adreno 320") shadows it.
const GPUModelRow* GetGPUModelRows(size_t& count);

// The GPU id the words of a description give (0: none). Words split at " \t\n\r"; fewer than four
// words give 0. "Intel(R) HD Graphics n" and "NVIDIA GeForce <any> n[M]" read their model number n.
int32_t ClassifyGPUByWords(const String& description);
