// What the fuzz targets share: a folder of their own as the current directory, a desktop that
// answers every box and dialog without a person and starts nothing, and the checks that turn a
// broken promise of the code under test into a crash that libFuzzer reports.
#pragma once

#include "winapi.h"

#include "linux/testing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Makes a temporary folder the current directory (removed at exit) and installs the silent
// desktop. With windows set, also starts the Linux layer on SDL's dummy driver. Call once, from
// LLVMFuzzerInitialize.
void FUZZ_Init(bool windows);

// Writes bytes to a new file in the folder and returns its name as the program spells paths
// (".\name"). Every call gives another name, so the profile reader's cache never answers for an
// earlier input. FUZZ_Remove deletes it (a few inputs later).
std::string FUZZ_WriteInput(const uint8_t* data, size_t size, const char* extension);
void FUZZ_Remove(const std::string& programPath);

// The medium around a fuzzed definition file, in the folder: top.bmp (96 x 72, 8 bits), sub.bmp
// (24 bits), rle.bmp (RLE8), small.bmp (40 x 30, 4 bits), bad.bmp (not a picture), setup.sh (a
// script that can be started), readme.txt (a document) and the empty folder "folder".
void FUZZ_WriteMedium(void);

// How the silent desktop answers a box that asks Yes or No, and the path its save dialog gives
// (null: the dialog is cancelled). Every launch fails with "file not found" and starts nothing.
void FUZZ_SetAnswers(bool yes, const char* savePath);
// Boxes shown since the last FUZZ_SetAnswers.
int FUZZ_BoxCount(void);
// Launches go through the real ShellExecuteA, which finds the program, document or folder and
// decides how to start it, with the start itself replaced by a count (FUZZ_SpawnCount); boxes
// also go through the real box's text (one line on stderr without a display). Call after
// FUZZ_Init.
void FUZZ_UseRealShell(void);
int FUZZ_SpawnCount(void);

// Aborts with a message when a promise of the code under test is broken.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : FUZZ_Fail(__FILE__, __LINE__, #condition))
[[noreturn]] void FUZZ_Fail(const char* file, int line, const char* condition);

// Aborts unless the layer's live objects are what they were in before.
void FUZZ_CheckCounts(const TEST_COUNTS& before);
