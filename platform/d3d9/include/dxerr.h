#pragma once
// Readable names of Direct3D 9 result codes.

#include <win/types.h>

// "D3DERR_DEVICELOST" for D3DERR_DEVICELOST, "S_OK" for 0; "Unknown" for
// codes without a name.
const char* DXGetErrorString(HRESULT result);
