// The language codes a launcher can look up in inst.ini: Windows' abbreviated language names,
// each with the POSIX locale it comes from and the ANSI code page of that language. The Linux
// layer derives the code from the locale variables through this table; the checker lists it.
#pragma once

#include "winapi.h"

#include <cstddef>

struct LOCALE_ROW {
    const char* language;  // ISO 639 code, as in POSIX locale names
    const char* country;   // ISO 3166 code; null for the row the language alone takes
    const char* code;      // Windows' abbreviated language name
    UINT codePage;         // the ANSI code page of that language
};

// The language alone takes the row without a country (its main country); a country not listed
// takes it too. Languages whose Windows code page is none of those that text drawing converts
// (Baltic, Hebrew, Arabic, Thai, Vietnamese) keep 1252.
inline constexpr LOCALE_ROW LOCALE_rows[] = {
    {"en", nullptr, "enu", 1252},
    {"en", "GB",    "eng", 1252},
    {"en", "AU",    "ena", 1252},
    {"en", "CA",    "enc", 1252},
    {"en", "NZ",    "enz", 1252},
    {"en", "IE",    "eni", 1252},
    {"en", "ZA",    "ens", 1252},
    {"de", nullptr, "deu", 1252},
    {"de", "AT",    "dea", 1252},
    {"de", "CH",    "des", 1252},
    {"de", "LU",    "del", 1252},
    {"de", "LI",    "dec", 1252},
    {"fr", nullptr, "fra", 1252},
    {"fr", "CA",    "frc", 1252},
    {"fr", "BE",    "frb", 1252},
    {"fr", "CH",    "frs", 1252},
    {"fr", "LU",    "frl", 1252},
    {"fr", "MC",    "frm", 1252},
    {"es", nullptr, "esn", 1252},
    {"es", "MX",    "esm", 1252},
    {"it", nullptr, "ita", 1252},
    {"it", "CH",    "its", 1252},
    {"ja", nullptr, "jpn", 932},
    {"zh", nullptr, "chs", 936},
    {"zh", "TW",    "cht", 950},
    {"zh", "HK",    "zhh", 950},
    {"zh", "SG",    "zhi", 936},
    {"zh", "MO",    "zhm", 950},
    {"ko", nullptr, "kor", 949},
    {"pt", nullptr, "ptb", 1252},
    {"pt", "PT",    "ptg", 1252},
    {"nl", nullptr, "nld", 1252},
    {"nl", "BE",    "nlb", 1252},
    {"sv", nullptr, "sve", 1252},
    {"sv", "FI",    "svf", 1252},
    {"da", nullptr, "dan", 1252},
    {"fi", nullptr, "fin", 1252},
    {"nb", nullptr, "nor", 1252},
    {"no", nullptr, "nor", 1252},
    {"nn", nullptr, "non", 1252},
    {"is", nullptr, "isl", 1252},
    {"ca", nullptr, "cat", 1252},
    {"eu", nullptr, "euq", 1252},
    {"gl", nullptr, "glc", 1252},
    {"af", nullptr, "afk", 1252},
    {"id", nullptr, "ind", 1252},
    {"ru", nullptr, "rus", 1251},
    {"uk", nullptr, "ukr", 1251},
    {"be", nullptr, "bel", 1251},
    {"bg", nullptr, "bgr", 1251},
    {"mk", nullptr, "mki", 1251},
    {"sr", nullptr, "srb", 1251},
    {"pl", nullptr, "plk", 1250},
    {"cs", nullptr, "csy", 1250},
    {"hu", nullptr, "hun", 1250},
    {"sk", nullptr, "sky", 1250},
    {"sl", nullptr, "slv", 1250},
    {"hr", nullptr, "hrv", 1250},
    {"ro", nullptr, "rom", 1250},
    {"sq", nullptr, "sqi", 1250},
    {"el", nullptr, "ell", 1253},
    {"tr", nullptr, "trk", 1254},
    {"et", nullptr, "eti", 1252},
    {"lv", nullptr, "lvi", 1252},
    {"lt", nullptr, "lth", 1252},
    {"he", nullptr, "heb", 1252},
    {"ar", nullptr, "ara", 1252},
    {"fa", nullptr, "far", 1252},
    {"th", nullptr, "tha", 1252},
    {"vi", nullptr, "vit", 1252},
    {"hi", nullptr, "hin", 1252},
};

inline constexpr size_t LOCALE_rowCount = sizeof LOCALE_rows / sizeof LOCALE_rows[0];
