// A scripted desktop for in-process tests: it answers message boxes and file dialogs from queues
// and records every box, dialog and launch instead of showing or starting anything. Constructing
// one installs it; destroying it puts the real desktop back. One at a time.
#pragma once

#include "winapi.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptedBox {
    HWND owner;
    bool ownerWasDisabled;  // the owner was disabled while the box was up (as Win32 does)
    std::string text;
    std::string caption;
    UINT type;
};

struct ScriptedDialog {
    bool save;
    DWORD structSize;
    HWND owner;
    std::string filter;  // lpstrFilter up to its double zero, inner zeros kept
    DWORD filterIndex;
    std::string initialFile;  // lpstrFile as it came in
    DWORD maxFile;
    bool hasFileTitle;
    DWORD maxFileTitle;
    std::optional<std::string> initialDir;
    std::optional<std::string> title;
    DWORD flags;
    std::optional<std::string> defExt;
};

struct ScriptedLaunch {
    HWND owner;
    std::optional<std::string> verb;
    std::string file;
    std::optional<std::string> parameters;
    std::optional<std::string> directory;
    INT showCommand;
};

class ScriptedDesktop {
public:
    ScriptedDesktop();
    ~ScriptedDesktop();
    ScriptedDesktop(const ScriptedDesktop&) = delete;
    ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

    // What happened, in order.
    std::vector<ScriptedBox> boxes;
    std::vector<ScriptedDialog> dialogs;
    std::vector<ScriptedLaunch> launches;

    // Answers, taken from the front. An empty queue answers a box with its first button (IDOK for
    // MB_OK, IDYES for MB_YESNO) unless boxDefault is set, a dialog with a cancel, and a launch
    // with 33 (started).
    std::deque<int> boxAnswers;
    std::optional<int> boxDefault;
    std::deque<std::optional<std::string>> dialogAnswers;  // a path (written to lpstrFile) or a cancel
    std::deque<INT_PTR> launchResults;

    // Runs while a box is up, before it is answered (to look at the screen behind it, say).
    std::function<void(const ScriptedBox&)> duringBox;
};
