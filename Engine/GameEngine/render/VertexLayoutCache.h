#pragma once

// The shared platform vertex layouts: every vertex state whose layout key is equal points at one
// record, so an input layout is made once per distinct layout and program. Records live until the
// process ends; any thread may ask (one lock).

#include "render/GFXPlatformVertexLayout.h"

#include <cstddef>

// The record equal to `key` (by hash, then by contents), made from a copy of it when there is none;
// null when no memory.
const GFXPlatformVertexLayout* GetSharedVertexLayout(const GFXPlatformVertexLayout& key);
// How many distinct records exist.
size_t GetSharedVertexLayoutCount();
