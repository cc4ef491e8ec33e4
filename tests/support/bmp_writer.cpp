#include "support/bmp_writer.h"

static void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
static void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

static std::vector<uint32_t> Palette(const BmpSpec& spec) {
    if (spec.bitCount > 8) return spec.palette;
    if (!spec.palette.empty()) return spec.palette;
    int n = 1 << spec.bitCount;
    std::vector<uint32_t> ramp;
    for (int i = 0; i < n; ++i) {
        uint32_t g = static_cast<uint32_t>(i * 255 / (n - 1));
        ramp.push_back((g << 16) | ((255 - g) << 8) | ((g * 7) & 0xFF));
    }
    return ramp;
}

static uint32_t Pixel(const BmpSpec& spec, int x, int y) {
    if (spec.pixel) return spec.pixel(x, y);
    if (spec.bitCount <= 8) return static_cast<uint32_t>((x + 3 * y) % (1 << spec.bitCount));
    return (static_cast<uint32_t>(x * 37 & 0xFF) << 16) | (static_cast<uint32_t>(y * 53 & 0xFF) << 8) |
           static_cast<uint32_t>((x * y * 11 + 5) & 0xFF);
}

uint32_t BmpColourAt(const BmpSpec& spec, int x, int y) {
    uint32_t p = Pixel(spec, x, y);
    if (spec.bitCount <= 8) {
        std::vector<uint32_t> table = Palette(spec);
        return p < table.size() ? table[p] : 0;
    }
    if (spec.bitCount == 16) {
        uint32_t r = (p >> 19) & 31, g = (p >> 11) & 31, b = (p >> 3) & 31;
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        return (widen(r) << 16) | (widen(g) << 8) | widen(b);
    }
    return p & 0xFFFFFF;
}

static std::string Rows(const BmpSpec& spec) {
    int rowBytes = (spec.bitCount * spec.width + 31) / 32 * 4;
    std::string pixels;
    for (int r = 0; r < spec.height; ++r) {
        int y = spec.topDown ? r : spec.height - 1 - r;
        std::string row(static_cast<size_t>(rowBytes), '\0');
        for (int x = 0; x < spec.width; ++x) {
            uint32_t p = Pixel(spec, x, y);
            switch (spec.bitCount) {
                case 1: row[x / 8] = static_cast<char>(row[x / 8] | ((p & 1) << (7 - x % 8))); break;
                case 4: row[x / 2] = static_cast<char>(row[x / 2] | ((p & 15) << (x % 2 ? 0 : 4))); break;
                case 8: row[x] = static_cast<char>(p); break;
                case 16: {
                    uint32_t v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
                    row[2 * x] = static_cast<char>(v & 0xFF);
                    row[2 * x + 1] = static_cast<char>(v >> 8);
                    break;
                }
                case 24:
                case 32: {
                    int bytes = spec.bitCount / 8;
                    row[bytes * x] = static_cast<char>(p & 0xFF);
                    row[bytes * x + 1] = static_cast<char>((p >> 8) & 0xFF);
                    row[bytes * x + 2] = static_cast<char>((p >> 16) & 0xFF);
                    break;
                }
                default: break;
            }
        }
        pixels += row;
    }
    return pixels;
}

std::string MakeBmp(const BmpSpec& spec) {
    std::vector<uint32_t> table = Palette(spec);
    std::string pixels = Rows(spec);
    std::string info;
    if (spec.infoSize == 12) {
        Put32(info, 12);
        Put16(info, static_cast<uint32_t>(spec.width));
        Put16(info, static_cast<uint32_t>(spec.height));
        Put16(info, 1);
        Put16(info, static_cast<uint32_t>(spec.bitCount));
    } else {
        Put32(info, spec.infoSize);
        Put32(info, static_cast<uint32_t>(spec.width));
        Put32(info, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
        Put16(info, 1);
        Put16(info, static_cast<uint32_t>(spec.bitCount));
        Put32(info, spec.compression);
        Put32(info, static_cast<uint32_t>(spec.sizeImage >= 0 ? spec.sizeImage : static_cast<long long>(pixels.size())));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, static_cast<uint32_t>(spec.clrUsed >= 0 ? spec.clrUsed : 0));
        Put32(info, 0);
        while (info.size() < spec.infoSize) info.push_back('\0');
    }
    std::string colours;
    for (uint32_t c : table) Put32(colours, c & 0xFFFFFF);
    uint32_t offBits = static_cast<uint32_t>(14 + info.size() + colours.size());
    std::string file;
    file.push_back(spec.signature[0]);
    file.push_back(spec.signature[1]);
    Put32(file, static_cast<uint32_t>(offBits + pixels.size()));
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(spec.offBits >= 0 ? spec.offBits : offBits));
    file += info + colours + pixels;
    if (file.size() > spec.truncateTo) file.resize(spec.truncateTo);
    return file;
}
