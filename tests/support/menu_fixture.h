// A small complete medium for the launcher tests: a top menu with two command items and a
// sub-menu, solid backgrounds, and the [ERROR] texts. Tests change parts of it as they need.
#pragma once

#include "support/launcher.h"

#include <string>

// The background colours of the fixture's pictures (0x00RRGGBB).
constexpr uint32_t kTopColour = 0x203040;
constexpr uint32_t kSubColour = 0x402010;
// Item texts are white; the top menu's highlight is blue (ItemColor FF0000: colours are BBGGRR),
// the sub-menu's green.
constexpr uint32_t kItemColour = 0xFFFFFF;
constexpr uint32_t kTopHighlight = 0x0000FF;
constexpr uint32_t kSubHighlight = 0x00FF00;

// The definition file's text (CR LF line ends). extraMain lines are added to [Main]; extra
// sections after the others.
std::string FixtureDefinition(const std::string& extraMain = "", const std::string& extraSections = "");

// Writes top.bmp (400x200), sub.bmp (400x200) and enu.ini into the launcher's folder.
void WriteFixture(const Launcher& launcher, const std::string& definition = FixtureDefinition());

// Boxes of the fixture's elements (as the launcher measures them with the default metrics).
extern const RECT kFirstItemBox;   // "20,50,First item" Arial 16, default width 7: 10 x 7
extern const RECT kSecondItemBox;  // "20,70,Second"
extern const RECT kSubItemBox;     // "20,90,Sub menu"
extern const RECT kExitBox;        // "10,170,Exit"
extern const RECT kExplainRect;    // ExplainRect=150,100,390,180

// A point strictly inside a box.
inline POINT Inside(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
