// Builds Windows BMP files in memory for tests: any of the depths the launcher reads, with the
// header fields that tests need to bend (colour count, image size, pixel offset, row order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BmpSpec {
    int width = 8;
    int height = 8;
    int bitCount = 24;
    bool topDown = false;
    // Colour table for 1, 4 and 8 bits (0x00RRGGBB); empty gives a grey ramp of 2^bitCount.
    std::vector<uint32_t> palette;
    // The pixel at (x, y), y counted from the top: a colour 0x00RRGGBB for 16, 24 and 32 bits, an
    // index for the palette depths. Default: a pattern that differs in every pixel.
    std::function<uint32_t(int x, int y)> pixel;
    // Header fields as written; -1 means "as the picture needs".
    long long clrUsed = -1;
    long long sizeImage = -1;
    long long offBits = -1;
    uint32_t infoSize = 40;       // 12 for the old core header, 108 or 124 for the longer forms
    uint32_t compression = 0;     // BI_RGB
    char signature[2] = {'B', 'M'};
    size_t truncateTo = SIZE_MAX; // cut the file short
};

// The file's bytes.
std::string MakeBmp(const BmpSpec& spec);

// The colour (0x00RRGGBB) that pixel (x, y) of spec shows, after the colour table for palette
// depths and the 5-5-5 reduction for 16 bits.
uint32_t BmpColourAt(const BmpSpec& spec, int x, int y);
