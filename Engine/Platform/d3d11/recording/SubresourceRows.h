#pragma once

// The bytes an update, a map or a copy writes into a subresource, as rows of whole blocks (a
// buffer is one row): what the device log takes its checksums over, whatever pitches the caller
// gave.

#include "d3d11/recording/ResourceFacts.h"

#include <cstddef>
#include <cstdint>

namespace d3d11rec
{
struct SubresourceRows
{
    uint32_t rowBytes = 0;
    uint32_t rows = 0;   // rows of blocks a slice
    uint32_t slices = 0; // depth slices
};

// The rows a box covers (null: the whole subresource); false for a subresource out of range or a
// format of unknown blocks. An empty box covers nothing.
bool RowsOf(const ResourceFacts& facts, UINT subresource, const D3D11_BOX* box, SubresourceRows& rows);
// Whether the box (null: yes) covers the whole subresource.
bool CoversWhole(const ResourceFacts& facts, UINT subresource, const D3D11_BOX* box);
// The checksum of the rows, read at the given pitches from data (the device log's checksum).
uint64_t RowsChecksum(const void* data, size_t rowPitch, size_t depthPitch, const SubresourceRows& rows);
// The checksum of plain bytes.
uint64_t BytesChecksum(const void* data, size_t size);
} // namespace d3d11rec
