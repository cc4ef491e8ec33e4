// Runs the launcher in-process on the headless driver for tests: a temporary folder that is the
// current directory, the scripted desktop, and the real start-up steps, window procedure and
// screen. Input goes through the window procedure as the message loop would deliver it.
#pragma once

#include "winapi.h"

#include "support/bmp_writer.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

// Joins lines with CR LF, the line end of menu files, and ends the last one too.
std::string Crlf(std::initializer_list<std::string> lines);

class Launcher {
public:
    Launcher();
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    TempDir dir;
    ScriptedDesktop desktop;
    HINSTANCE instance;
    HWND window = nullptr;

    // Files of the medium, relative to the folder.
    std::string write(const std::string& name, const std::string& bytes) const { return dir.write(name, bytes); }
    void writeBmp(const std::string& name, const BmpSpec& spec) const;

    // The launcher's start-up (StartLauncher) with definitionPath given, not found by the locator:
    // the class, the checks, the tree, the window shown. False when a step fails, after the
    // launcher's box for it, which the scripted desktop takes.
    bool start(const char* definitionPath);
    // The whole program from the locator file, as WinMain runs it, returning its result after the
    // message loop ends; the queue must already hold what ends it (or start-up fails).
    int run();

    // Input as the message loop delivers it to the window procedure.
    void move(int x, int y);
    void press(int x, int y);
    void release(int x, int y);
    void click(int x, int y);
    // An invalidated window painted by the message loop.
    void repaint();
    // Dispatches what is waiting in the queue.
    void pump();

    std::vector<uint32_t> pixels() const;  // the client area, 0x00RRGGBB
    uint32_t pixel(int x, int y) const;    // 0x00RRGGBB
    int clientWidth() const;
    int clientHeight() const;

private:
    std::unique_ptr<ChangeDir> cd_;
};

// Whether any pixel of the rectangle (clipped to the image) has exactly this colour.
bool AnyPixel(const std::vector<uint32_t>& pixels, int width, const RECT& rect, uint32_t colour);
// How many pixels of the rectangle differ between two images of the same size.
int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, const RECT& rect);
