// The size of a PNG file, for tests of the programs that write screens.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The width and height of a PNG file from its header; 0 by 0 for anything else.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path);
