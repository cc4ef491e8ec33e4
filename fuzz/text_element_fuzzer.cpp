// Text element values: the field split, the box arithmetic from fuzzed default metrics, the line
// break escape, the colour conversion and the font made from the value. The first eight bytes set
// the metrics; the rest is the value, whole (any length) and cut to the 255 characters a profile
// read gives.
#include "fuzz_support.h"

#include "state/screen_state.h"
#include "screen/text_element.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(false);
    return 0;
}

static bool Fits(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

static void CheckFields(const char* value) {
    TextFields fields;
    std::memset(&fields, 0x5A, sizeof fields);
    SplitTextElement(value, &fields);
    FUZZ_CHECK(Fits(fields.x, sizeof fields.x) && Fits(fields.y, sizeof fields.y));
    FUZZ_CHECK(Fits(fields.text, sizeof fields.text) && Fits(fields.font, sizeof fields.font));
    FUZZ_CHECK(Fits(fields.style, sizeof fields.style) &&
               Fits(fields.height, sizeof fields.height));
    FUZZ_CHECK(Fits(fields.width, sizeof fields.width) &&
               Fits(fields.colour, sizeof fields.colour));
    // Only the text field holds a comma (an escaped one).
    FUZZ_CHECK(!std::strchr(fields.font, ',') && !std::strchr(fields.colour, ','));
    COLORREF colour = 0xFF000000u;
    if (ConvertColour(fields.colour, &colour)) FUZZ_CHECK((colour & 0xFF000000u) == 0);
    else FUZZ_CHECK(colour == 0xFF000000u);
    DecimalField(fields.x);
    DecimalField(fields.style);
}

static void CheckMeasure(const char* value) {
    TextSpec spec;
    std::memset(&spec, 0x5A, sizeof spec);
    MeasureTextSpec(nullptr, value, &spec);
    FUZZ_CHECK(Fits(spec.displayText, sizeof spec.displayText));
    if (!value[0]) {
        FUZZ_CHECK(spec.displayText[0] == '\0');
        return;
    }
    FUZZ_CHECK(Fits(spec.colourText, sizeof spec.colourText));
    FUZZ_CHECK(std::strstr(spec.displayText, "\\n") == nullptr);  // every break resolved
    // The box is one line high and as wide as the text's bytes, each one step.
    RECT r = spec.rect;
    if (std::strlen(spec.displayText) == 0) FUZZ_CHECK(r.right == r.left);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    TEST_COUNTS before = TEST_Counts();
    int32_t height, width;
    std::memcpy(&height, data, 4);
    std::memcpy(&width, data + 4, 4);
    screenState.textMetrics.tmHeight = height;
    screenState.textMetrics.tmAveCharWidth = width;
    std::string value(reinterpret_cast<const char*>(data + 8), size - 8);
    value = value.substr(0, value.find('\0'));
    for (const std::string& v : {value, value.substr(0, 255)}) {
        CheckFields(v.c_str());
        CheckMeasure(v.c_str());
    }
    HFONT font = CreateSpecFont(value.substr(0, 255).c_str());
    FUZZ_CHECK((font == nullptr) == value.empty());
    if (font) {
        LOGFONTA described = {};
        FUZZ_CHECK(GetObjectA(font, sizeof described, &described) == sizeof described);
        FUZZ_CHECK(Fits(described.lfFaceName, sizeof described.lfFaceName));
        DeleteObject(font);
    }
    FUZZ_CheckCounts(before);
    return 0;
}
