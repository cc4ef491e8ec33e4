#include "support/scripted_desktop.h"

#include "linux/desktop.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static ScriptedDesktop* SCRIPTED_current;

static std::string SCRIPTED_Filter(LPCSTR filter) {
    std::string out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        size_t n = std::strlen(p);
        out.append(p, n);
        out.push_back('\0');
        p += n + 1;
    }
    return out;
}

static int SCRIPTED_MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ScriptedDesktop& d = *SCRIPTED_current;
    ScriptedBox box{owner, owner ? !IsWindowEnabled(owner) : false, text ? text : "",
                    caption ? caption : "", type};
    d.boxes.push_back(box);
    if (d.duringBox) d.duringBox(box);
    if (!d.boxAnswers.empty()) {
        int answer = d.boxAnswers.front();
        d.boxAnswers.pop_front();
        return answer;
    }
    if (d.boxDefault) return *d.boxDefault;
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDYES;
        case MB_RETRYCANCEL: return IDRETRY;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}

static BOOL SCRIPTED_FileDialog(LPOPENFILENAMEA ofn, bool save) {
    ScriptedDesktop& d = *SCRIPTED_current;
    ScriptedDialog rec{};
    rec.save = save;
    rec.structSize = ofn->lStructSize;
    rec.owner = ofn->hwndOwner;
    rec.filter = SCRIPTED_Filter(ofn->lpstrFilter);
    rec.filterIndex = ofn->nFilterIndex;
    rec.initialFile = ofn->lpstrFile ? ofn->lpstrFile : "";
    rec.maxFile = ofn->nMaxFile;
    rec.hasFileTitle = ofn->lpstrFileTitle != nullptr;
    rec.maxFileTitle = ofn->nMaxFileTitle;
    if (ofn->lpstrInitialDir) rec.initialDir = ofn->lpstrInitialDir;
    if (ofn->lpstrTitle) rec.title = ofn->lpstrTitle;
    rec.flags = ofn->Flags;
    if (ofn->lpstrDefExt) rec.defExt = ofn->lpstrDefExt;
    d.dialogs.push_back(rec);
    if (d.dialogAnswers.empty()) return FALSE;
    std::optional<std::string> answer = d.dialogAnswers.front();
    d.dialogAnswers.pop_front();
    if (!answer) return FALSE;
    // A scripted path that does not fit is a mistake of the test; it must not overrun the buffer
    // in builds without asserts either.
    if (answer->size() >= ofn->nMaxFile) {
        std::fprintf(stderr, "scripted desktop: answer \"%s\" does not fit nMaxFile %lu\n",
                     answer->c_str(), static_cast<unsigned long>(ofn->nMaxFile));
        std::abort();
    }
    std::memcpy(ofn->lpstrFile, answer->c_str(), answer->size() + 1);
    size_t slash = answer->find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    size_t dot = answer->find_last_of('.');
    ofn->nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < nameStart ? answer->size() : dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        lstrcpynA(ofn->lpstrFileTitle, answer->c_str() + nameStart, static_cast<int>(ofn->nMaxFileTitle));
    }
    return TRUE;
}

static BOOL SCRIPTED_Open(LPOPENFILENAMEA ofn) { return SCRIPTED_FileDialog(ofn, false); }
static BOOL SCRIPTED_Save(LPOPENFILENAMEA ofn) { return SCRIPTED_FileDialog(ofn, true); }

static HINSTANCE SCRIPTED_ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                       LPCSTR directory, INT show) {
    ScriptedDesktop& d = *SCRIPTED_current;
    ScriptedLaunch launch{owner, {}, file ? file : "", {}, {}, show};
    if (verb) launch.verb = verb;
    if (parameters) launch.parameters = parameters;
    if (directory) launch.directory = directory;
    d.launches.push_back(launch);
    INT_PTR result = 33;
    if (!d.launchResults.empty()) {
        result = d.launchResults.front();
        d.launchResults.pop_front();
    }
    return reinterpret_cast<HINSTANCE>(result);
}

static const DESKTOP SCRIPTED_desktop = {SCRIPTED_MessageBox, SCRIPTED_Open, SCRIPTED_Save,
                                         SCRIPTED_ShellExecute};

ScriptedDesktop::ScriptedDesktop() {
    assert(!SCRIPTED_current);
    SCRIPTED_current = this;
    DESKTOP_Set(&SCRIPTED_desktop);
}

ScriptedDesktop::~ScriptedDesktop() {
    DESKTOP_Set(nullptr);
    SCRIPTED_current = nullptr;
}
