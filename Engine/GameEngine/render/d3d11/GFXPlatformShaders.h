#pragma once

// Shader and program records made from a shader pack's compiled shaders. A shader record is made
// from one shader's bytes (CompiledShaderBytes.h) in a creation job on any thread; a program joins
// the vertex, pixel and geometry shaders of a pass and merges their parameter registers, so that
// binding a parameter on the render thread is one table look-up.

#include <cstddef>
#include <cstdint>

struct GFXPlatformProgram;
struct GFXPlatformShader;

// The record of one shader of the stage (0 vertex, 1 pixel, 2 geometry, 3 compute; any other is
// made as a geometry shader), or null when the bytes are not a valid compiled shader (more than 122
// parameter records, a type of 122 or more, a uniform buffer of size 0 or over the device's limit, a
// register past the device's slots, or bytes that end early). A record whose Direct3D shader the
// device refused is still returned, without its shader object. Counts the bytecode's bytes under
// "Effect Program".
GFXPlatformShader* CreatePlatformShader(uint32_t stage, const uint8_t* bytes, size_t size);
// Releases the shader object and the kept bytecode, takes the bytes out of the statistics and frees
// the record; null is ignored.
void DeletePlatformShader(GFXPlatformShader* shader);

// A program from the shaders of one pass (each may be null; a shader without its Direct3D object
// leaves that stage empty). Null only when the record cannot be allocated.
GFXPlatformProgram* CreatePlatformProgram(GFXPlatformShader* vertex, GFXPlatformShader* pixel,
                                          GFXPlatformShader* geometry);
// Releases the stage interfaces and frees the record; the shader records are the caller's. Null is
// ignored.
void DeletePlatformProgram(GFXPlatformProgram* program);
// The vertex shader record the program was made from (null without one or for a null program).
GFXPlatformShader* GetPlatformProgramVertexShader(const GFXPlatformProgram* program);
