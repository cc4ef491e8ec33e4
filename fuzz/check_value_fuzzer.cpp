// CheckValue and CheckField on fuzzed values against the schemas' type lists and against other
// well-formed lists made from the input (tokens V, S and H of any length, with or without the
// trailing ",..."). The value is also checked as a span in a buffer that ends where it ends, so
// that reading one byte past the span is caught.
#include "fuzz_support.h"

#include "validate/schema.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(false);
    return 0;
}

static const char* const kSchemaLists[] = {
    "V4,V4,S256,S256,V2,V2,V2,H6", "V4,V4,V4,V4", "H6", "S256,...", "S512", "S256",
};
constexpr size_t kSchemaListCount = sizeof kSchemaLists / sizeof kSchemaLists[0];

// A type list from the input: selector bit 0 adds ",...", then a token count and two bytes a token.
static std::string MadeList(uint8_t selector, const uint8_t** data, size_t* size) {
    if (*size < 1) return "S256";
    int tokens = 1 + (*data)[0] % 8;
    ++*data;
    --*size;
    std::string list;
    for (int i = 0; i < tokens && *size >= 2; ++i) {
        if (i) list += ',';
        list += "VSH"[(*data)[0] % 3];
        list += std::to_string((*data)[1] % 40 == 0 ? 512 : (*data)[1] % 40);
        *data += 2;
        *size -= 2;
    }
    if (list.empty()) list = "V4";
    if (selector & 1) list += ",...";
    return list;
}

static bool ValidCode(int code) { return code == 0 || (code >= 105 && code <= 109); }

// The first token of a list ("S256" of "S256,...").
static std::string FirstToken(const std::string& list) { return list.substr(0, list.find(',')); }

// The value without its leading and trailing blanks, as CheckField takes a field.
static std::string Trimmed(const std::string& value) {
    size_t begin = value.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return value.substr(begin, value.find_last_not_of(' ') - begin + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t selector = data[0];
    ++data;
    --size;
    std::string list = selector < 128 ? kSchemaLists[selector % kSchemaListCount]
                                      : MadeList(selector, &data, &size);
    std::string value(reinterpret_cast<const char*>(data), size);
    value = value.substr(0, value.find('\0'));

    int code = CheckValue(value.c_str(), list.c_str());
    FUZZ_CHECK(ValidCode(code));
    std::unique_ptr<char[]> span(new char[value.size()]);
    std::memcpy(span.get(), value.data(), value.size());
    FUZZ_CHECK(CheckValueSpan(span.get(), static_cast<int>(value.size()), list.c_str()) == code);
    // A value of blanks, or an empty one, follows every list.
    if (Trimmed(value).empty()) FUZZ_CHECK(code == 0);

    int field = CheckField(Trimmed(value).c_str(), FirstToken(list).c_str());
    FUZZ_CHECK(field == 0 || field == 105 || field == 106 || field == 107);
    return 0;
}
