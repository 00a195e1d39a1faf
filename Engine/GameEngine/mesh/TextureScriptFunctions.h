#pragma once

// The textures and photos category of script functions: a texture's mipmapping and its filtering
// switch; the pixel and collision queries answer fixed values, and the photo functions, kept from
// other platforms, do nothing. Contributed with the mesh layer's script functions.

bool ContributeTextureScriptFunctions();
void RemoveTextureScriptFunctions();
