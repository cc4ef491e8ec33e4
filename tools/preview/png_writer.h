// Writes pixels as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels (0x00RRGGBB, rows top-down) to path as an 8-bit RGB PNG. Returns
// an empty string on success, else what went wrong.
std::string WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
