// Draws the program's two pictures and writes them as Windows icon and cursor files:
//   setup.ico  icon "SETUP", 32 by 32, 16 colours (4 bits per pixel, the standard palette)
//   hand.cur   cursor 104, 32 by 32 monochrome pointing hand, hot spot at (0, 0)
//
//   inimenu-drawimages --write DIR   writes both files into DIR
//   inimenu-drawimages --check DIR   compares them with the files in DIR (status 1: they differ)
//
// The pictures are the character maps below; each character is one pixel ('.' is transparent).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

// The icon: a floppy disk, an arrow into a computer.
const char* const kSetupArt[kSize] = {
    "................................",
    ".kkkkkkkkkkkkkkkkkkk............",
    ".knnnnkssssssssknnnnk...kkkkk...",
    ".knnnnkssssnnnsknnnnk...kGGGk...",
    ".knnnnkssssnnnsknnnnk...kGGGk...",
    ".knnnnkssssnnnsknnnnk...kGGGk...",
    ".knnnnkssssnnnsknnnnk...kGGGk...",
    ".knnnnkssssssssknnnnk...kGGGk...",
    ".knnnnkkkkkkkkkknnnnk...kGGGk...",
    ".knnnnnnnnnnnnnnnnnnk...kGGGk...",
    ".knnnnnnnnnnnnnnnnnnk...kGGGk...",
    ".knnkkkkkkkkkkkkkknnk...kGGGk...",
    ".knnkWWWWWWWWWWWWknnk...kGGGk...",
    ".knnkWWWWWWWWWWWWknnk...kGGGk...",
    ".knnkWBBBBBBBBBBWknnkkkkkGGGkkkk",
    ".knnkWWWWWWWWWWWWknnk.kGGGGGGGk.",
    ".knnkWBBBBBBBBBBWknnk..kGGGGGk..",
    ".knnkWWWWWWWWWWWWknnk...kGGGk...",
    ".knnkWBBBBBBBBBBWknnk....kGk....",
    ".knnkWWWWWWWWWWWWknnk.....k.....",
    ".kkkkkkkkkkkkkkkkkkkk...........",
    "................................",
    "...........kkkkkkkkkkkkkkkkkkkk.",
    "...........kssssssssssssssssssk.",
    "...........kssssssssssssssssssk.",
    "...........ksdddddddddddssssssk.",
    "...........kssssssssssssssssssk.",
    "...........ksdddddddddddssssssk.",
    "...........kssssssssssssssGGssk.",
    "...........kssssssssssssssssssk.",
    "...........kssssssssssssssssssk.",
    "...........kkkkkkkkkkkkkkkkkkkk.",
};

// The cursor: a hand pointing up, the tip of its finger at the hot spot (0, 0).
const char* const kHandArt[kSize] = {
    "kkkk............................",
    "kWWk............................",
    "kWWk............................",
    "kWWk............................",
    "kWWk............................",
    "kWWk............................",
    "kWWkkkk.........................",
    "kWWkWWkkkk......................",
    "kWWkWWkWWkkkk...................",
    "kWWkWWkWWkWWkk..................",
    "kWWkWWkWWkWWkWk.................",
    "kWWkWWkWWkWWkWk.................",
    "kWWWWWWWWWWWkWk.................",
    "kWWWWWWWWWWWWWk.................",
    "kWWkkkkWWWWWWWk.................",
    "kWWWWWkkWWWWWWk.................",
    "kWWWWWWWkWWWWWk.................",
    "kWWWWWWWWWWWWWk.................",
    ".kWWWWWWWWWWWk..................",
    ".kWWWWWWWWWWWk..................",
    "..kWWWWWWWWWk...................",
    "..kWWWWWWWWWk...................",
    "..kkkkkkkkkkk...................",
    "..kWWWWWWWWWk...................",
    "..kkkkkkkkkkk...................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

struct PaletteEntry {
    char key;
    uint8_t red, green, blue;
};

// The standard 16-colour palette in its usual order, with the map's character for each entry.
const PaletteEntry kPalette16[16] = {
    {'k', 0x00, 0x00, 0x00}, {'r', 0x80, 0x00, 0x00}, {'g', 0x00, 0x80, 0x00},
    {'o', 0x80, 0x80, 0x00}, {'n', 0x00, 0x00, 0x80}, {'p', 0x80, 0x00, 0x80},
    {'t', 0x00, 0x80, 0x80}, {'s', 0xC0, 0xC0, 0xC0}, {'d', 0x80, 0x80, 0x80},
    {'R', 0xFF, 0x00, 0x00}, {'G', 0x00, 0xFF, 0x00}, {'Y', 0xFF, 0xFF, 0x00},
    {'B', 0x00, 0x00, 0xFF}, {'M', 0xFF, 0x00, 0xFF}, {'C', 0x00, 0xFF, 0xFF},
    {'W', 0xFF, 0xFF, 0xFF},
};
const PaletteEntry kPalette2[2] = {{'k', 0x00, 0x00, 0x00}, {'W', 0xFF, 0xFF, 0xFF}};

struct Picture {
    const char* const* art;
    const PaletteEntry* palette;
    int colours;
    int bitsPerPixel;
    bool cursor;
    int hotX, hotY;
};

void Put16(std::vector<uint8_t>* out, unsigned value) {
    out->push_back(value & 0xFF);
    out->push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The palette index of a map character; -1 for a transparent pixel. Exits on an unknown one.
int ColourIndex(const Picture& picture, char key) {
    if (key == '.') return -1;
    for (int i = 0; i < picture.colours; i++) {
        if (picture.palette[i].key == key) return i;
    }
    std::fprintf(stderr, "inimenu-drawimages: no colour for '%c'\n", key);
    std::exit(2);
}

// The XOR bitmap and the AND mask, rows bottom-up, each row padded to 4 bytes.
void AppendBitmaps(const Picture& picture, std::vector<uint8_t>* out) {
    const int xorStride = (kSize * picture.bitsPerPixel + 31) / 32 * 4;
    const int andStride = (kSize + 31) / 32 * 4;
    std::vector<uint8_t> xorBits(xorStride * kSize), andBits(andStride * kSize);
    for (int y = 0; y < kSize; y++) {
        if (std::strlen(picture.art[y]) != kSize) {
            std::fprintf(stderr, "inimenu-drawimages: row %d is not %d pixels\n", y, kSize);
            std::exit(2);
        }
        const int row = kSize - 1 - y;
        for (int x = 0; x < kSize; x++) {
            const int index = ColourIndex(picture, picture.art[y][x]);
            if (index < 0) {
                andBits[row * andStride + x / 8] |= 0x80 >> (x % 8);
                continue;  // transparent: AND 1, XOR 0
            }
            const int bit = x * picture.bitsPerPixel;
            const int shift = 8 - picture.bitsPerPixel - bit % 8;
            xorBits[row * xorStride + bit / 8] |= index << shift;
        }
    }
    out->insert(out->end(), xorBits.begin(), xorBits.end());
    out->insert(out->end(), andBits.begin(), andBits.end());
}

// A one-image .ico or .cur file: the directory, its one entry, then the BMP image.
std::vector<uint8_t> MakeFile(const Picture& picture) {
    std::vector<uint8_t> image;
    Put32(&image, 40);  // BITMAPINFOHEADER
    Put32(&image, kSize);
    Put32(&image, kSize * 2);  // the XOR bitmap and the AND mask
    Put16(&image, 1);
    Put16(&image, picture.bitsPerPixel);
    Put32(&image, 0);  // BI_RGB
    const int xorStride = (kSize * picture.bitsPerPixel + 31) / 32 * 4;
    Put32(&image, (xorStride + 4) * kSize);
    Put32(&image, 0);
    Put32(&image, 0);
    Put32(&image, 0);
    Put32(&image, 0);
    for (int i = 0; i < picture.colours; i++) {
        image.push_back(picture.palette[i].blue);
        image.push_back(picture.palette[i].green);
        image.push_back(picture.palette[i].red);
        image.push_back(0);
    }
    AppendBitmaps(picture, &image);

    std::vector<uint8_t> file;
    Put16(&file, 0);
    Put16(&file, picture.cursor ? 2 : 1);
    Put16(&file, 1);
    file.push_back(kSize);
    file.push_back(kSize);
    file.push_back(picture.colours == 256 ? 0 : picture.colours);
    file.push_back(0);
    Put16(&file, picture.cursor ? picture.hotX : 1);  // planes for an icon
    Put16(&file, picture.cursor ? picture.hotY : picture.bitsPerPixel);
    Put32(&file, image.size());
    Put32(&file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

struct Output {
    const char* name;
    Picture picture;
};

const Output kOutputs[] = {
    {"setup.ico", {kSetupArt, kPalette16, 16, 4, false, 0, 0}},
    {"hand.cur", {kHandArt, kPalette2, 2, 1, true, 0, 0}},
};

std::vector<uint8_t> ReadFile(const std::string& path, bool* ok) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    *ok = file != nullptr;
    if (!file) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--write") && std::strcmp(argv[1], "--check"))) {
        std::fprintf(stderr, "usage: inimenu-drawimages --write|--check DIR\n");
        return 2;
    }
    const bool check = std::strcmp(argv[1], "--check") == 0;
    int status = 0;
    for (const Output& output : kOutputs) {
        const std::string path = std::string(argv[2]) + "/" + output.name;
        const std::vector<uint8_t> bytes = MakeFile(output.picture);
        if (!check) {
            if (!WriteFile(path, bytes)) {
                std::fprintf(stderr, "inimenu-drawimages: cannot write %s\n", path.c_str());
                status = 2;
            }
            continue;
        }
        bool ok;
        const std::vector<uint8_t> committed = ReadFile(path, &ok);
        if (!ok) {
            std::fprintf(stderr, "inimenu-drawimages: %s is missing\n", path.c_str());
            status = 1;
        } else if (committed != bytes) {
            std::fprintf(stderr, "inimenu-drawimages: %s differs from what is drawn here\n",
                         path.c_str());
            status = 1;
        }
    }
    return status;
}
