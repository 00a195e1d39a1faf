#pragma once

// The SHA-256 block compressors behind Sha256Transform. The portable one runs everywhere; on x86-64
// processors with the SHA extensions a hardware one is chosen once at first use. Both are exposed
// so that the tests can hold each of them to the same results.

#include <cstdint>

void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, uint32_t blockCount);

// True when this processor can run Sha256CompressHardware.
bool Sha256HardwareAvailable();

// Only to be called when Sha256HardwareAvailable() is true.
void Sha256CompressHardware(uint32_t state[8], const uint8_t* blocks, uint32_t blockCount);
