#pragma once
// The floor of the engine's start to its first frame: the work that every start of this engine must
// do before the sample's boot script has run, each piece at its cheapest, in a bare program (the
// stock Lua benchmark program run with "--start-floor"). What it does, in the engine's order:
// - the loader's copy of every page of relocated pointers (the engine's vtables, type information
//   and tables): here one write to each page of as many bytes of the program's own file-backed
//   data, which copies each page as the relocation does (the pointer writes themselves left out);
// - the type registry: that many descriptions, members and operations at the engine's record sizes,
//   written once, each description's name hashed into an open-addressed index;
// - the threads that live at the first frame, each waiting on one condition variable;
// - the resource assembler's script state: a stock Lua state with that many functions registered,
//   running "_resgame.lua";
// - the static colour stream and quad indices, written once;
// - the sound start's wait (one sleep of 16 ms);
// - the engine's own script state and the first frame's fresh one, each with the functions
//   registered, running "_project.lua" and then "_boot.lua".
// Left out, though every start does them: the render device and its tables, the mounts, folders,
// preferences and logs, localisation, the input mappings and every row's own bookkeeping.
//
// The counts are the engine's, measured where the benchmark runs (bench_engine), and given on the
// command line in the order below.
#include <cstdint>

// The record sizes the floor writes: no larger than the engine's (bench_engine checks it).
inline constexpr uint32_t kStartFloorDescriptionBytes = 88;
inline constexpr uint32_t kStartFloorMemberBytes = 56;
inline constexpr uint32_t kStartFloorOperationBytes = 24;

struct StartFloorCounts
{
    uint64_t relocatedBytes = 0;
    uint32_t types = 0;
    uint32_t members = 0;
    uint32_t operations = 0;
    uint32_t scriptFunctions = 0;
    uint32_t threads = 0;
    uint32_t colours = 0;
    uint32_t quads = 0;
};

// "--start-floor <folder> <relocated bytes> <types> <members> <operations> <script functions>
// <threads> <colours> <quads>": the process exit code (0 when the scripts ran; 2 on bad arguments).
int RunStartFloor(int argc, char** argv);
