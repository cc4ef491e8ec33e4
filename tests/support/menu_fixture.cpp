#include "support/menu_fixture.h"

const RECT kFirstItemBox = {20, 50, 20 + 10 * 7, 50 + 16};
const RECT kSecondItemBox = {20, 70, 20 + 6 * 7, 70 + 16};
const RECT kSubItemBox = {20, 90, 20 + 8 * 7, 90 + 16};
const RECT kExitBox = {10, 170, 10 + 4 * 7, 170 + 16};
const RECT kExplainRect = {150, 100, 390, 180};

std::string FixtureDefinition(const std::string& extraMain, const std::string& extraSections) {
    return Crlf({
               "[Main]",
               "Background=top.bmp",
               "WindowTitle=Test Menu",
               "ProductName=200,10,Product,Arial,1,20,,00FF00",
               "Exit=10,170,Exit,Arial,0,16,,FFFFFF",
               "ExitExp=0,0,Leave the menu,Arial,0,,,FFFFFF",
               "Explain=0,0,Pick an item,Arial,0,,,FFFFFF",
               "ExplainRect=150,100,390,180",
               "ItemColor=FF0000",
               "Items=One,Two,Sub",
           }) +
           extraMain +
           Crlf({
               "[One]",
               "ItemName=20,50,First item,Arial,0,16,,FFFFFF",
               "ExecFile32=one.sh",
               "Explain=0,0,Starts the first,Arial,0,,,00FFFF",
               "[Two]",
               "ItemName=20,70,Second,Arial,0,16,,FFFFFF",
               "ExecFile32=missing.exe",
               "Explain=0,0,Starts the second,Arial,0,,,00FFFF",
               "[Sub]",
               "ItemName=20,90,Sub menu,Arial,0,16,,FFFFFF",
               "Background=sub.bmp",
               "ItemColor=00FF00",
               "Exit=10,170,Back,Arial,0,16,,FFFFFF",
               "ExitExp=0,0,Back to the top,Arial,0,,,FFFFFF",
               "Items=Inner",
               "[Inner]",
               "ItemName=20,50,Inner item,Arial,0,16,,FFFFFF",
               "ExecFile32=inner.sh",
               "[ERROR]",
               "ErrorTitle=Problem",
               "Error2=Picture missing",
               "Error3=Palette failed",
               "Error4=cannot be started",
               "open=Pick a program",
           }) +
           extraSections;
}

void WriteFixture(const Launcher& launcher, const std::string& definition) {
    BmpSpec top;
    top.width = 400;
    top.height = 200;
    top.pixel = [](int, int) { return kTopColour; };
    launcher.writeBmp("top.bmp", top);
    BmpSpec sub = top;
    sub.pixel = [](int, int) { return kSubColour; };
    launcher.writeBmp("sub.bmp", sub);
    launcher.write("enu.ini", definition);
}
