// The constants of the two definition formats: the locator file, which maps a language code to a
// menu definition file, and the menu definition file with its [Main], [ERROR] and item sections.
// Names are spelled as the program asks for them; every read matches them without regard to case.
#pragma once

// Buffer sizes of the values the program reads (the read keeps size - 1 characters).
constexpr int kValueSize = 256;       // paths, values and texts
constexpr int kColourSize = 10;       // ItemColor and other colour texts
constexpr int kErrorTitleSize = 20;   // [ERROR] ErrorTitle
constexpr int kLanguageSize = 64;     // the user's language code

// The locator file.
constexpr const char* kLocatorFile = ".\\inst.ini";
constexpr const char* kLocatorSection = "LocalIniFileRef";
constexpr const char* kFallbackLanguage = "enu";

// Sections of the menu definition file.
constexpr const char* kMainSection = "Main";
constexpr const char* kErrorSection = "ERROR";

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
constexpr const char* kKeyError2 = "Error2";
constexpr const char* kKeyError3 = "Error3";
constexpr const char* kKeyError4 = "Error4";
constexpr const char* kKeyErrorTitle = "ErrorTitle";
constexpr const char* kKeyOpen = "open";

// Defaults of an item section's values when the key is absent.
constexpr const char* kNoFile = "NOFILE";    // Background: keep the background in use
constexpr const char* kNoColour = "NOCOLOR";  // ItemColor: keep the highlight colour in use

// ExecFile32 command words: "language" is compared without regard to case, "open" exactly.
constexpr const char* kCommandLanguage = "language";
constexpr const char* kCommandOpen = "open";

// Text element values: x, y, text, font, style, height, width, colour.
constexpr int kTextElementFields = 8;
constexpr int kStyleBold = 1;
constexpr int kStyleItalic = 2;
constexpr int kStyleUnderline = 4;
constexpr int kStyleStrikeOut = 8;
