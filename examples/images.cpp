// Draws the background pictures of the example menus and writes them as Windows BMP files:
//   demo/images/top.bmp    640 x 480, 8 bits per pixel, 256 colours: the demo's top menu
//   demo/images/tools.bmp  640 x 480, 24 bits per pixel: the demo's "Tools and extras" menus
//   minimal/grid.bmp       320 x 200, 8 bits per pixel: the small example, a 10-pixel grid
//
//   inimenu-demo-images --write DIR   writes the pictures below DIR (the examples folder)
//   inimenu-demo-images --check DIR   compares them with the files there; status 1 on a difference
//
// The layout of the two demo pictures follows the texts of examples/demo/*.ini: the logo and the
// title at the top left, the item panel on the left, the explanation panel on the right and the
// footer strip. All arithmetic is integer, so every compiler and machine draws the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A colour with 4 extra bits of precision per channel (0 .. 4080), so that gradients and blending
// keep their fine steps until the final ordered dither.
struct Colour {
    int r, g, b;
};

constexpr Colour Rgb(int r, int g, int b) { return {r * 16, g * 16, b * 16}; }

struct Canvas {
    int width;
    int height;
    std::vector<Colour> pixels;  // top row first

    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, Colour{0, 0, 0}) {}
    Colour& At(int x, int y) { return pixels[size_t(y) * width + x]; }
};

struct Rgb8 {
    uint8_t r, g, b;
    bool operator<(const Rgb8& o) const { return Key() < o.Key(); }
    bool operator==(const Rgb8& o) const { return Key() == o.Key(); }
    uint32_t Key() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};

// t of range: a + (b - a) * t / range, per channel.
Colour Mix(Colour a, Colour b, int t, int range) {
    t = std::clamp(t, 0, range);
    return {a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range,
            a.b + (b.b - a.b) * t / range};
}

// Lays colour over the pixel with the opacity alpha / 4096.
void Blend(Colour* pixel, Colour colour, int alpha) { *pixel = Mix(*pixel, colour, alpha, 4096); }

// Shapes are tests on sample points in eighths of a pixel. Each pixel has 4 by 4 samples, at
// 8x + 1, 8x + 3, 8x + 5 and 8x + 7; the share of them inside the shape is its coverage.
struct Box {
    int left, top, right, bottom;  // pixels, right and bottom excluded
};

template <class Inside, class Paint>
void Fill(Canvas* canvas, Box box, Inside inside, Paint paint, int alpha) {
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, canvas->width);
    box.bottom = std::min(box.bottom, canvas->height);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            int covered = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) covered += inside(8 * x + 2 * i + 1, 8 * y + 2 * j + 1);
            if (covered) Blend(&canvas->At(x, y), paint(x, y), alpha * covered / 16);
        }
    }
}

// A disc of centre (cx, cy) and radius r, all in eighths of a pixel.
auto Disc(int cx, int cy, int r) {
    return [=](int x, int y) {
        long long dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= (long long)r * r;
    };
}

auto Ring(int cx, int cy, int inner, int outer) {
    return [=](int x, int y) {
        long long dx = x - cx, dy = y - cy, d = dx * dx + dy * dy;
        return d <= (long long)outer * outer && d > (long long)inner * inner;
    };
}

// A rectangle with corners rounded by radius, in pixels (converted to eighths here).
auto RoundRect(Box b, int radius) {
    return [=](int x, int y) {
        const int l = 8 * b.left, t = 8 * b.top, r = 8 * b.right, btm = 8 * b.bottom,
                  rad = 8 * radius;
        if (x < l || x >= r || y < t || y >= btm) return false;
        long long dx = std::max({l + rad - x, 0, x - (r - rad)});
        long long dy = std::max({t + rad - y, 0, y - (btm - rad)});
        return dx * dx + dy * dy <= (long long)rad * rad;
    };
}

auto Frame(Box b, int radius, int thickness) {
    Box inner{b.left + thickness, b.top + thickness, b.right - thickness, b.bottom - thickness};
    auto outside = RoundRect(b, radius);
    auto inside = RoundRect(inner, std::max(radius - thickness, 0));
    return [=](int x, int y) { return outside(x, y) && !inside(x, y); };
}

struct Point {
    int x, y;  // eighths of a pixel
};

// A convex polygon whose corners run clockwise on the screen (y grows downwards).
auto Convex(std::vector<Point> corners) {
    return [corners](int x, int y) {
        for (size_t i = 0; i < corners.size(); ++i) {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            long long cross =
                (long long)(b.x - a.x) * (y - a.y) - (long long)(b.y - a.y) * (x - a.x);
            if (cross < 0) return false;
        }
        return true;
    };
}

auto Solid(Colour c) {
    return [c](int, int) { return c; };
}

auto Vertical(Colour top, Colour bottom, int y0, int y1) {
    return [=](int, int y) { return Mix(top, bottom, y - y0, std::max(y1 - y0, 1)); };
}

// The sky: a diagonal gradient from the top left to the bottom right.
void Sky(Canvas* canvas, Colour topLeft, Colour bottomRight) {
    const int range = canvas->width * 2 + canvas->height * 3;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x)
            canvas->At(x, y) = Mix(topLeft, bottomRight, 2 * x + 3 * y, range);
}

// A soft round glow: opacity peak / 4096 at the centre, falling to 0 at radius (pixels).
void Glow(Canvas* canvas, int cx, int cy, int radius, Colour colour, int peak) {
    const long long r2 = (long long)radius * radius;
    for (int y = std::max(cy - radius, 0); y < std::min(cy + radius, canvas->height); ++y) {
        for (int x = std::max(cx - radius, 0); x < std::min(cx + radius, canvas->width); ++x) {
            long long d2 = (long long)(x - cx) * (x - cx) + (long long)(y - cy) * (y - cy);
            if (d2 >= r2) continue;
            long long falloff = (r2 - d2) * 4096 / r2;  // 4096 at the centre, 0 at the edge
            Blend(&canvas->At(x, y), colour, int(peak * falloff * falloff / (4096LL * 4096)));
        }
    }
}

// A curved band of light, like an aurora: its middle runs along the parabola
// y = base + (x - apexX)^2 / bend (pixels; a negative bend opens it upwards), its opacity falls
// from peak / 4096 in the middle to 0 at halfWidth pixels from it, and fades in and out along x.
struct Band {
    int base, apexX, bend, halfWidth, x0, x1;
    Colour colour;
    int peak;
};

void Aurora(Canvas* canvas, const Band& band) {
    for (int x = std::max(band.x0, 0); x < std::min(band.x1, canvas->width); ++x) {
        const int middle8 = 8 * band.base + 8 * (x - band.apexX) * (x - band.apexX) / band.bend;
        const int span = band.x1 - band.x0;
        const int along = std::min(x - band.x0, band.x1 - x) * 4096 / (span / 2);  // 0 .. 4096
        for (int y = 0; y < canvas->height; ++y) {
            const int distance8 = std::abs(8 * y + 4 - middle8);
            if (distance8 >= 8 * band.halfWidth) continue;
            const int across = 4096 - distance8 * 4096 / (8 * band.halfWidth);
            const long long alpha =
                (long long)band.peak * across / 4096 * across / 4096 * along / 4096;
            Blend(&canvas->At(x, y), band.colour, int(alpha));
        }
    }
}

// A few dim stars from a fixed sequence of numbers, inside the box.
void Stars(Canvas* canvas, Box box, int count, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % uint32_t(range));
    };
    for (int i = 0; i < count; ++i) {
        const int x = box.left + next(box.right - box.left);
        const int y = box.top + next(box.bottom - box.top);
        const int brightness = 1200 + next(2400);
        const int radius = 3 + next(6);  // eighths of a pixel
        Fill(canvas, {x - 1, y - 1, x + 2, y + 2}, Disc(8 * x + 4, 8 * y + 4, radius),
             Solid(Rgb(235, 240, 255)), brightness);
    }
}

struct Theme {
    Colour skyTopLeft, skyBottomRight;
    Colour glow;
    Colour panel, panelEdge;
    Colour ringLight, ringDark;
    Colour starLight, starDark;
    Colour rule;
};

// The north-star logo centred on (cx, cy) pixels: a glow, a ring and a four-pointed star.
void Logo(Canvas* canvas, int cx, int cy, const Theme& theme) {
    const int x = 8 * cx, y = 8 * cy;
    Glow(canvas, cx, cy, 78, theme.glow, 1500);
    Fill(canvas, {cx - 42, cy - 42, cx + 42, cy + 42}, Disc(x, y, 8 * 40),
         Vertical(theme.panel, theme.skyTopLeft, cy - 40, cy + 40), 3000);
    Fill(canvas, {cx - 46, cy - 46, cx + 46, cy + 46}, Ring(x, y, 8 * 40, 8 * 44),
         Vertical(theme.ringLight, theme.ringDark, cy - 44, cy + 44), 4096);
    Fill(canvas, {cx - 40, cy - 40, cx + 40, cy + 40}, Ring(x, y, 8 * 35, 8 * 36),
         Solid(theme.ringLight), 1400);
    // The long rays, then the four short diagonal ones (each a triangle from the centre out).
    auto paint = Vertical(theme.starLight, theme.starDark, cy - 34, cy + 34);
    const Box star{cx - 36, cy - 36, cx + 36, cy + 36};
    Fill(canvas, star, Convex({{x, y - 272}, {x + 56, y}, {x, y + 272}, {x - 56, y}}), paint, 4096);
    Fill(canvas, star, Convex({{x - 272, y}, {x, y - 56}, {x + 272, y}, {x, y + 56}}), paint, 4096);
    for (const Point d : {Point{1, -1}, Point{1, 1}, Point{-1, 1}, Point{-1, -1}}) {
        // The tip at 100 eighths along the diagonal d, the base 23 eighths to each side of it.
        const Point tip{x + 100 * d.x, y + 100 * d.y};
        const Point left{x - 23 * d.y, y + 23 * d.x}, right{x + 23 * d.y, y - 23 * d.x};
        Fill(canvas, star, Convex({tip, left, right}), paint, 3200);
    }
    Fill(canvas, star, Disc(x, y, 8 * 5), Solid(Rgb(255, 255, 255)), 4096);
}

// A translucent panel with a lighter edge.
void Panel(Canvas* canvas, Box box, const Theme& theme, int opacity) {
    Fill(canvas, box, RoundRect(box, 12),
         Vertical(theme.panel, theme.skyBottomRight, box.top, box.bottom + 200), opacity);
    Fill(canvas, box, Frame(box, 12, 1), Solid(theme.panelEdge), 1700);
}

// A thin rule under the title that fades out to the right.
void Rule(Canvas* canvas, int x0, int x1, int y, Colour colour) {
    for (int x = x0; x < x1; ++x) {
        const int alpha = 3600 * (x1 - x) / (x1 - x0);
        Blend(&canvas->At(x, y), colour, alpha);
        Blend(&canvas->At(x, y + 1), colour, alpha / 3);
    }
}

// The common layout of the demo's pictures: the texts of the .ini files sit on these shapes.
Canvas DemoPicture(const Theme& theme, const Band* bands, int bandCount, uint32_t starSeed) {
    Canvas canvas(640, 480);
    Sky(&canvas, theme.skyTopLeft, theme.skyBottomRight);
    for (int i = 0; i < bandCount; ++i) Aurora(&canvas, bands[i]);
    Stars(&canvas, {470, 6, 634, 140}, 36, starSeed);
    Stars(&canvas, {150, 4, 470, 30}, 14, starSeed + 7);
    Logo(&canvas, 84, 80, theme);
    Rule(&canvas, 150, 610, 130, theme.rule);
    Panel(&canvas, {34, 152, 330, 444}, theme, 2300);   // the items and the Exit element
    Panel(&canvas, {346, 152, 608, 444}, theme, 1500);  // around ExplainRect 364,170,592,428
    // The footer strip for StaticText.
    auto everywhere = [](int, int) { return true; };
    Fill(&canvas, {0, 452, 640, 480}, everywhere, Solid(Rgb(0, 0, 0)), 1400);
    Fill(&canvas, {0, 452, 640, 453}, everywhere, Solid(theme.panelEdge), 900);
    return canvas;
}

const Theme kNight = {
    .skyTopLeft = Rgb(6, 16, 42),
    .skyBottomRight = Rgb(10, 62, 92),
    .glow = Rgb(70, 150, 220),
    .panel = Rgb(4, 14, 34),
    .panelEdge = Rgb(150, 200, 255),
    .ringLight = Rgb(255, 226, 140),
    .ringDark = Rgb(200, 130, 40),
    .starLight = Rgb(255, 255, 240),
    .starDark = Rgb(255, 200, 90),
    .rule = Rgb(255, 200, 90),
};

const Band kNightBands[] = {
    {60, 420, -900, 26, 150, 640, Rgb(60, 220, 170), 1300},
    {104, 520, -1400, 18, 250, 640, Rgb(90, 160, 255), 1100},
};

const Theme kDusk = {
    .skyTopLeft = Rgb(34, 10, 48),
    .skyBottomRight = Rgb(96, 28, 58),
    .glow = Rgb(230, 120, 160),
    .panel = Rgb(24, 6, 30),
    .panelEdge = Rgb(255, 190, 220),
    .ringLight = Rgb(255, 236, 170),
    .ringDark = Rgb(210, 110, 60),
    .starLight = Rgb(255, 250, 240),
    .starDark = Rgb(255, 170, 110),
    .rule = Rgb(255, 170, 120),
};

const Band kDuskBands[] = {
    {70, 460, -1000, 24, 160, 640, Rgb(255, 120, 90), 1200},
    {112, 380, -1600, 16, 200, 640, Rgb(200, 90, 230), 1100},
};

// The small example's picture: a pale sheet with a line every 10 pixels and a darker one every 50,
// so that the boxes of its text elements can be read off the screen.
Canvas GridPicture(void) {
    Canvas canvas(320, 200);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            Colour c = Rgb(248, 248, 244);
            if (x % 10 == 0 || y % 10 == 0) c = Rgb(222, 226, 236);
            if (x % 50 == 0 || y % 50 == 0) c = Rgb(170, 182, 206);
            canvas.At(x, y) = c;
        }
    }
    return canvas;
}

// The final 8-bit channels, through a 4 by 4 ordered dither of the 4 extra bits.
std::vector<Rgb8> Dithered(const Canvas& canvas) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<Rgb8> out(canvas.pixels.size());
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Colour& c = canvas.pixels[size_t(y) * canvas.width + x];
            const int d = kBayer[y & 3][x & 3];
            auto channel = [d](int v) { return uint8_t(std::clamp((v + d) >> 4, 0, 255)); };
            out[size_t(y) * canvas.width + x] = {channel(c.r), channel(c.g), channel(c.b)};
        }
    }
    return out;
}

// Median cut: the colours of the picture split into at most maxColours boxes, each box giving its
// pixel-weighted mean. The box split next is the one where the most pixels share the widest range
// of one channel; it is split at the pixel median of that channel.
struct ColourCount {
    Rgb8 colour;
    long long count;
};

struct ColourBox {
    size_t begin, end;  // a range of the sorted colour list
};

int Channel(const Rgb8& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

// The picture's distinct colours with their pixel counts, in colour order.
std::vector<ColourCount> Histogram(const std::vector<Rgb8>& pixels) {
    std::map<Rgb8, long long> counts;
    for (const Rgb8& p : pixels) ++counts[p];
    std::vector<ColourCount> colours;
    for (const auto& [colour, count] : counts) colours.push_back({colour, count});
    return colours;
}

// The widest channel of a box, and the box's score: that channel's range times its pixels.
long long BoxScore(const std::vector<ColourCount>& colours, ColourBox box, int* widest) {
    int best = -1;
    for (int channel = 0; channel < 3; ++channel) {
        int lo = 255, hi = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, Channel(colours[i].colour, channel));
            hi = std::max(hi, Channel(colours[i].colour, channel));
        }
        if (hi - lo > best) best = hi - lo, *widest = channel;
    }
    long long pixels = 0;
    for (size_t i = box.begin; i < box.end; ++i) pixels += colours[i].count;
    return best * pixels;
}

// Sorts a box of two or more colours along channel and returns where its second half begins: after
// the colour at which half of its pixels are reached.
size_t SplitBox(std::vector<ColourCount>* colours, ColourBox box, int channel) {
    std::sort(colours->begin() + box.begin, colours->begin() + box.end,
              [channel](const ColourCount& a, const ColourCount& b) {
                  const int ca = Channel(a.colour, channel), cb = Channel(b.colour, channel);
                  return ca != cb ? ca < cb : a.colour < b.colour;
              });
    long long total = 0, half = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += (*colours)[i].count;
    size_t cut = box.begin + 1;
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
        half += (*colours)[i].count;
        cut = i + 1;
        if (2 * half >= total) break;
    }
    return cut;
}

Rgb8 BoxMean(const std::vector<ColourCount>& colours, ColourBox box) {
    long long r = 0, g = 0, b = 0, n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        r += colours[i].colour.r * colours[i].count;
        g += colours[i].colour.g * colours[i].count;
        b += colours[i].colour.b * colours[i].count;
        n += colours[i].count;
    }
    return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
}

std::vector<Rgb8> MedianCut(const std::vector<Rgb8>& pixels, size_t maxColours) {
    std::vector<ColourCount> colours = Histogram(pixels);
    std::vector<ColourBox> boxes = {{0, colours.size()}};
    while (boxes.size() < maxColours) {
        long long bestScore = 0;
        size_t pick = boxes.size();
        int channel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int widest = 0;
            if (boxes[i].end - boxes[i].begin < 2) continue;
            const long long score = BoxScore(colours, boxes[i], &widest);
            if (score > bestScore) bestScore = score, pick = i, channel = widest;
        }
        if (pick == boxes.size()) break;  // every box holds one colour
        const ColourBox box = boxes[pick];
        const size_t cut = SplitBox(&colours, box, channel);
        boxes[pick] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    std::vector<Rgb8> palette;
    for (const ColourBox& box : boxes) palette.push_back(BoxMean(colours, box));
    std::sort(palette.begin(), palette.end());
    return palette;
}

// The index of the palette entry nearest to c (the lowest index among equals).
uint8_t Nearest(const std::vector<Rgb8>& palette, Rgb8 c) {
    int best = 0;
    long long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        long long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        long long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(i);
    }
    return uint8_t(best);
}

void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bottom-up BMP with a 40-byte header; bitCount 8 (palette given) or 24.
std::vector<uint8_t> BmpFile(int width, int height, int bitCount, const std::vector<Rgb8>& palette,
                             const std::vector<uint8_t>& indices, const std::vector<Rgb8>& pixels) {
    const uint32_t rowBytes = (uint32_t(bitCount * width) + 31) / 32 * 4;
    const uint32_t colours = bitCount == 8 ? uint32_t(palette.size()) : 0;
    const uint32_t offBits = 14 + 40 + 4 * colours;
    const uint32_t imageSize = rowBytes * uint32_t(height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(&out, offBits + imageSize);
    Put32(&out, 0);
    Put32(&out, offBits);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) Put32(&out, v);
    Put16(&out, 1);
    Put16(&out, uint32_t(bitCount));
    for (uint32_t v : {0u, imageSize, 2835u, 2835u, colours, colours}) Put32(&out, v);
    for (uint32_t i = 0; i < colours; ++i) {
        out.insert(out.end(), {palette[i].b, palette[i].g, palette[i].r, 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            if (bitCount == 8) {
                out.push_back(indices[i]);
            } else {
                out.insert(out.end(), {pixels[i].b, pixels[i].g, pixels[i].r});
            }
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

std::vector<uint8_t> Bmp24(const Canvas& canvas) {
    return BmpFile(canvas.width, canvas.height, 24, {}, {}, Dithered(canvas));
}

std::vector<uint8_t> Bmp8(const Canvas& canvas) {
    const std::vector<Rgb8> pixels = Dithered(canvas);
    const std::vector<Rgb8> palette = MedianCut(pixels, 256);
    std::map<Rgb8, uint8_t> lookup;
    std::vector<uint8_t> indices(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        auto found = lookup.find(pixels[i]);
        if (found == lookup.end())
            found = lookup.emplace(pixels[i], Nearest(palette, pixels[i])).first;
        indices[i] = found->second;
    }
    return BmpFile(canvas.width, canvas.height, 8, palette, indices, {});
}

struct Output {
    const char* name;  // below the examples folder
    std::vector<uint8_t> (*make)(void);
};

const Output kOutputs[] = {
    {"demo/images/top.bmp", [] { return Bmp8(DemoPicture(kNight, kNightBands, 2, 7)); }},
    {"demo/images/tools.bmp", [] { return Bmp24(DemoPicture(kDusk, kDuskBands, 2, 91)); }},
    {"minimal/grid.bmp", [] { return Bmp8(GridPicture()); }},
};

std::vector<uint8_t> ReadFile(const std::string& path, bool* ok) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    *ok = file != nullptr;
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--write") && std::strcmp(argv[1], "--check"))) {
        std::fprintf(stderr, "usage: inimenu-demo-images --write|--check DIR\n");
        return 2;
    }
    const bool check = std::strcmp(argv[1], "--check") == 0;
    int status = 0;
    for (const Output& output : kOutputs) {
        const std::string path = std::string(argv[2]) + "/" + output.name;
        const std::vector<uint8_t> bytes = output.make();
        if (!check) {
            if (!WriteFile(path, bytes)) {
                std::fprintf(stderr, "inimenu-demo-images: cannot write %s\n", path.c_str());
                status = 2;
            }
            continue;
        }
        bool ok;
        const std::vector<uint8_t> committed = ReadFile(path, &ok);
        if (!ok) {
            std::fprintf(stderr, "inimenu-demo-images: %s is missing\n", path.c_str());
            status = 1;
        } else if (committed != bytes) {
            std::fprintf(stderr, "inimenu-demo-images: %s differs from what is drawn here\n",
                         path.c_str());
            status = 1;
        }
    }
    return status;
}
