#pragma once

// The resource-set assembler script (GetResourceAssemblerScript) as a Lua chunk compiled when the
// engine was built (tools/LuaChunkCompile), under the text's chunk name: loading it spares the
// parse of the text at every mount of game data.

#include <cstddef>

const unsigned char* GetPrecompiledResourceAssembler(size_t* length);
