// The words of the two menu files and of the program's own boxes, defined once: the locator file,
// which maps a language code to a menu definition file, and the menu definition file with its
// [Main], [ERROR] and item sections. Names are spelled as the program asks for them; every read
// matches them without regard to case. Which key goes where, and what it fills, is the key table
// of format/key_table.cpp.
#pragma once

// Buffer sizes of the values the program reads (the read keeps size - 1 characters).
constexpr int kValueSize = 256;       // paths, values and texts
constexpr int kColourSize = 10;       // ItemColor and other colour texts
constexpr int kErrorTitleSize = 20;   // [ERROR] ErrorTitle
constexpr int kLanguageSize = 64;     // the user's language code

// The user's language setting: [intl] sLanguage of win.ini.
constexpr const char* kIntlSection = "intl";
constexpr const char* kLanguageKey = "sLanguage";

// The locator file.
constexpr const char* kLocatorFile = ".\\inst.ini";
constexpr const char* kLocatorName = "inst.ini";  // the same file without its folder
constexpr const char* kLocatorSection = "LocalIniFileRef";
constexpr const char* kFallbackLanguage = "enu";

// Sections of the menu definition file, as the program asks for them and as the validator's
// upper-cased copy of a line holds their headers.
constexpr const char* kMainSection = "Main";
constexpr const char* kErrorSection = "ERROR";
constexpr const char* kMainHeader = "[MAIN]";
constexpr const char* kErrorHeader = "[ERROR]";
// The section name of key lines that stand before any header, in the validator's messages.
constexpr const char* kNoSection = "UNDEFINED";

// Keys of [Main] and of the item sections.
constexpr const char* kKeyBackground = "Background";
constexpr const char* kKeyExecFile16 = "ExecFile16";
constexpr const char* kKeyExecFile32 = "ExecFile32";
constexpr const char* kKeyExit = "Exit";
constexpr const char* kKeyExitExp = "ExitExp";
constexpr const char* kKeyExplain = "Explain";
constexpr const char* kKeyExplainRect = "ExplainRect";
constexpr const char* kKeyItemColor = "ItemColor";
constexpr const char* kKeyItemName = "ItemName";
constexpr const char* kKeyItems = "Items";
constexpr const char* kKeyProductName = "ProductName";
constexpr const char* kKeyStaticText = "StaticText";
constexpr const char* kKeyStaticText1 = "StaticText1";
constexpr const char* kKeyVendorName = "VendorName";
constexpr const char* kKeyWindowTitle = "WindowTitle";

// Keys of [ERROR].
constexpr const char* kKeyError1 = "Error1";
constexpr const char* kKeyError2 = "Error2";  // a background that cannot be opened
constexpr const char* kKeyError3 = "Error3";  // a palette that cannot be made
constexpr const char* kKeyError4 = "Error4";  // the tail of a failed command's message
constexpr const char* kKeyErrorTitle = "ErrorTitle";
constexpr const char* kKeyOpen = "open";  // the title of the open-file dialog after a failed start

// Defaults of an item section's values when the key is absent.
constexpr const char* kNoFile = "NOFILE";    // Background: keep the background in use
constexpr const char* kNoColour = "NOCOLOR";  // ItemColor: keep the highlight colour in use

// ExecFile32 command words: "language" is compared without regard to case, "open" exactly.
constexpr const char* kCommandLanguage = "language";
constexpr const char* kCommandOpen = "open";
// The shell verb every launch uses.
constexpr const char* kVerbOpen = "open";

// Text element values: x, y, text, font, style, height, width, colour.
constexpr int kTextElementFields = 8;
constexpr int kTextLimit = 100;  // characters of the text field the screen keeps
constexpr int kFaceNameLimit = 31;  // characters of a face name a font keeps
// Style bits of field 5.
constexpr int kStyleBold = 1;
constexpr int kStyleItalic = 2;
constexpr int kStyleUnderline = 4;
constexpr int kStyleStrikeOut = 8;

// The seven font slots: each made once from one value, every element drawn with its slot's font.
enum FontSlot : int {
    kSlotNone = 0,      // no slot: the element is drawn with the font the device context holds
    kSlotItem = 1,      // every item, from the ItemName of [Main]'s first item
    kSlotExplain = 2,   // every explanation, from [Main] Explain
    kSlotExit = 3,      // every Exit element, from [Main] Exit
    kSlotStaticText1 = 4,
    kSlotStaticText = 5,
    kSlotVendor = 6,
    kSlotProduct = 7,
};
constexpr int kFontSlots = 7;

// The program's own texts.
constexpr const char* kErrorCaption = "ERROR";  // the caption of the program's own boxes
constexpr const char* kTreeFailedText = "ini file error";
constexpr const char* kNoDefinitionText = "can't find ini file";
constexpr const char* kOpenFailedFormat = "Open file %s failed.";
constexpr const char* kSaveFailedFormat = "Save file %s failed.";
constexpr const char* kAboutEntry = "About...";
