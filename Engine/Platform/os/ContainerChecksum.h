#pragma once

// The checksum that Direct3D shader bytecode containers carry in bytes 4 to 19 of their header. It is
// MD5's compression run over the container from byte 20 to the end, with a padding of its own: the
// final block starts with the message length in bits and ends with (bits >> 2) | 1, where MD5 puts
// the length in the last eight bytes. Whoever writes a container and whoever checks one use this.

#include <cstdint>

// The four state words over size bytes (the part of the container after the checksum field).
void ContainerChecksum(const uint8_t* data, uint32_t size, uint32_t checksum[4]);
