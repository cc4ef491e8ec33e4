// A screen reader's view of the launcher, for the MSAA scenarios: a separate Windows process that
// finds the launcher's window, takes its client object through AccessibleObjectFromWindow and
// hears its events through an out-of-context WinEvent hook, as a reader does. It reads commands
// from its standard input, one a line, and answers each with one line of JSON:
//
//   attach                  find the window (class InstallWClass), take its object, set the hook
//   tree                    the client and every child: role, name, description, state,
//                           location, default action
//   events                  the events heard since the last "events", each with the name of the
//                           object it names (as the reader resolves it when the event comes)
//   focus                   get_accFocus
//   navigate DIR FROM       accNavigate (NAVDIR_ number, child id)
//   select FLAGS ID         accSelect
//   do ID                   accDoDefaultAction
//   hit X Y                 accHitTest at a screen point
//   show COMMAND            ShowWindow on the launcher's window (SW_ number)
//   quit
//
// Every answer carries "hr", the HRESULT of the call, as a number.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kMsgCommand = WM_APP + 1;

HWND launcher = nullptr;
IAccessible* menu = nullptr;
HWINEVENTHOOK hook = nullptr;

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string Utf8(BSTR text) {
    if (!text) return "";
    char out[1024];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr) == 0) out[0] = '\0';
    SysFreeString(text);
    return out;
}

VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A text property as JSON: its value, or null when the object has none.
template <typename Get>
std::string TextProperty(Get get) {
    BSTR text = nullptr;
    HRESULT hr = get(&text);
    if (hr != S_OK || !text) {
        if (text) SysFreeString(text);
        return "null";
    }
    return Quote(Utf8(text));
}

std::string Describe(IAccessible* object, LONG id) {
    VARIANT child = Child(id);
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    HRESULT roleHr = object->get_accRole(child, &role);
    HRESULT stateHr = object->get_accState(child, &state);
    LONG left = 0, top = 0, width = 0, height = 0;
    HRESULT locationHr = object->accLocation(&left, &top, &width, &height, child);
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  "{\"id\": %ld, \"role\": %ld, \"state\": %ld, \"location\": [%ld, %ld, %ld, %ld], "
                  "\"hr\": [%ld, %ld, %ld], ",
                  id, roleHr == S_OK ? role.lVal : -1, stateHr == S_OK ? state.lVal : -1, left, top, width,
                  height, roleHr, stateHr, locationHr);
    std::string out = numbers;
    out += "\"name\": " + TextProperty([&](BSTR* t) { return object->get_accName(child, t); });
    out += ", \"description\": " + TextProperty([&](BSTR* t) { return object->get_accDescription(child, t); });
    out += ", \"action\": " + TextProperty([&](BSTR* t) { return object->get_accDefaultAction(child, t); });
    return out + "}";
}

struct Heard {
    DWORD event;
    LONG child;
};
std::vector<Heard> heardEvents;

void CALLBACK OnEvent([[maybe_unused]] HWINEVENTHOOK h, DWORD event, HWND window, LONG object, LONG child,
                      [[maybe_unused]] DWORD thread, [[maybe_unused]] DWORD time) {
    if (window == launcher && object == OBJID_CLIENT) heardEvents.push_back(Heard{event, child});
}

void Answer(const std::string& json) {
    std::fputs((json + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Hr(HRESULT hr) { return "{\"hr\": " + std::to_string(static_cast<long>(hr)); }

void Attach() {
    for (int i = 0; i < 400 && !launcher; ++i) {
        launcher = FindWindowA("InstallWClass", nullptr);
        if (!launcher) Sleep(50);
    }
    if (!launcher) return Answer(Hr(E_FAIL) + ", \"error\": \"no launcher window\"}");
    HRESULT hr = AccessibleObjectFromWindow(launcher, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&menu));
    if (hr != S_OK || !menu) return Answer(Hr(hr) + ", \"error\": \"no client object\"}");
    DWORD process = 0;
    GetWindowThreadProcessId(launcher, &process);
    hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent, process, 0, WINEVENT_OUTOFCONTEXT);
    Answer(Hr(hook ? S_OK : E_FAIL) + "}");
}

void Tree() {
    LONG count = 0;
    HRESULT hr = menu->get_accChildCount(&count);
    std::string out = Hr(hr) + ", \"client\": " + Describe(menu, CHILDID_SELF) + ", \"children\": [";
    for (LONG id = 1; id <= count; ++id) out += (id > 1 ? ", " : "") + Describe(menu, id);
    Answer(out + "]}");
}

// The names are asked for now, as a reader asks when it takes up an event. The calls wait for the
// launcher, and events that come meanwhile wait for the next "events".
void Events() {
    std::vector<Heard> events;
    events.swap(heardEvents);
    std::string out = Hr(S_OK) + ", \"events\": [";
    for (size_t i = 0; i < events.size(); ++i) {
        IAccessible* source = nullptr;
        VARIANT which;
        VariantInit(&which);
        std::string name = "null";
        if (AccessibleObjectFromEvent(launcher, OBJID_CLIENT, events[i].child, &source, &which) == S_OK && source) {
            name = TextProperty([&](BSTR* t) { return source->get_accName(which, t); });
            source->Release();
        }
        char line[128];
        std::snprintf(line, sizeof line, "{\"event\": %lu, \"child\": %ld, \"name\": ", events[i].event,
                      events[i].child);
        out += (i ? ", " : "") + std::string(line) + name + "}";
    }
    Answer(out + "]}");
}

std::string VariantJson(const VARIANT& v) {
    if (v.vt == VT_I4) return std::to_string(v.lVal);
    if (v.vt == VT_EMPTY) return "null";
    return "\"vt " + std::to_string(v.vt) + "\"";
}

void Run(const char* line) {
    char word[32] = "";
    long a = 0, b = 0;
    std::sscanf(line, "%31s %ld %ld", word, &a, &b);
    std::string command = word;
    if (command == "attach") return Attach();
    if (!menu) return Answer(Hr(E_FAIL) + ", \"error\": \"not attached\"}");
    VARIANT result;
    VariantInit(&result);
    if (command == "tree") return Tree();
    if (command == "events") return Events();
    if (command == "focus") {
        HRESULT hr = menu->get_accFocus(&result);
        return Answer(Hr(hr) + ", \"value\": " + VariantJson(result) + "}");
    }
    if (command == "navigate") {
        HRESULT hr = menu->accNavigate(a, Child(b), &result);
        return Answer(Hr(hr) + ", \"value\": " + VariantJson(result) + "}");
    }
    if (command == "hit") {
        HRESULT hr = menu->accHitTest(a, b, &result);
        return Answer(Hr(hr) + ", \"value\": " + VariantJson(result) + "}");
    }
    if (command == "select") return Answer(Hr(menu->accSelect(a, Child(b))) + "}");
    if (command == "do") return Answer(Hr(menu->accDoDefaultAction(Child(a))) + "}");
    if (command == "show") {
        ShowWindow(launcher, static_cast<int>(a));
        return Answer(Hr(S_OK) + "}");
    }
    Answer(Hr(E_INVALIDARG) + ", \"error\": " + Quote("unknown command " + command) + "}");
}

bool done = false;

LRESULT CALLBACK CommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kMsgCommand) return DefWindowProcA(window, message, wParam, lParam);
    char* line = reinterpret_cast<char*>(lParam);
    if (std::strcmp(line, "quit") == 0) {
        done = true;
        Answer(Hr(S_OK) + "}");
    } else {
        Run(line);
    }
    std::free(line);
    return 0;
}

// Standard input is read on a thread of its own, so that the main thread stays in its message loop,
// where the hook's events arrive. The commands go to a window, whose messages the waits of COM
// calls dispatch too (a thread's own messages would be lost there).
DWORD WINAPI ReadCommands(LPVOID target) {
    HWND window = static_cast<HWND>(target);
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        PostMessageA(window, kMsgCommand, 0, reinterpret_cast<LPARAM>(_strdup(line)));
    }
    PostMessageA(window, kMsgCommand, 0, reinterpret_cast<LPARAM>(_strdup("quit")));
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitialize(nullptr))) return 2;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CommandProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "InimenuMsaaClient";
    if (!RegisterClassA(&windowClass)) return 2;
    HWND commands = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
    if (!commands || !CreateThread(nullptr, 0, ReadCommands, commands, 0, nullptr)) return 2;
    MSG msg;
    while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (hook) UnhookWinEvent(hook);
    if (menu) menu->Release();
    CoUninitialize();
    return 0;
}
