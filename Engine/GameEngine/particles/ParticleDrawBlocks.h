#pragma once

// The parameters a particle draw binds beside its view's camera: the object block with the
// bucket's particle space to world (identity for a world-space bucket, the emitter's world matrix
// for a local-space one), the simple block with the sprite sheet's cell grid, and the sheet's
// texture. The programs that draw particles place each centre through the object block and turn
// each vertex's frame into its cell's texture coordinates through the grid.

#include <cstdint>

class ParticleSprite;
class RenderFrameUpdateList;
struct DrawCall;
struct Matrix4;

// Where the grid sits in the simple block: columns, rows and their reciprocals, as floats (the
// block's colour and texture transform before it stay white and identity).
inline constexpr uint32_t kParticleSheetGridWord = 16;
inline constexpr uint32_t kParticleSimpleBlockFloats = 28;

// The simple block of a draw of the sheet: a sheet without one (null) or with no cells (X or Y
// below 1) is a single cell, the whole texture.
void FillParticleSheetBlock(float (&block)[kParticleSimpleBlockFloats], const ParticleSprite* pSprite);

// The draw's parameter group: both blocks always, the sheet's first texture when it has one. False
// (the draw keeps what it had) when the group or its blocks cannot be had.
bool BindParticleDrawParameters(DrawCall& draw, RenderFrameUpdateList& updates, const ParticleSprite* pSprite,
                                const Matrix4& particleToWorld);
