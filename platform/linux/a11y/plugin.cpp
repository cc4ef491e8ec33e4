// The accessibility plugin: one window of the program on AT-SPI, through ATK and the ATK bridge,
// without a toolkit. The tree is the application, the window as a frame (named by its title,
// described by the accessible object's own description), and the accessible object's children
// (IAccessible, winapi.h) as the frame's children: static texts as labels, buttons as push
// buttons with the one action "press" and grab_focus. Names and descriptions are taken when the
// children are made (and made again when the object's children change); states and extents are
// read from the object whenever they are asked.
//
// Everything runs on the program's one thread: GLib's default main context is iterated from the
// layer's wait (A11Y_PLUGIN's prepare/query/check/dispatch), and every call of the bridge comes
// from there. ATK leaves the global event listeners to the toolkit: here they are emission hooks
// on ATK's own signals.
#define ATK_DISABLE_DEPRECATION_WARNINGS
#include "linux/a11y/plugin.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib's poll records are poll()'s");

namespace {

constexpr int kTextSize = 1024;
// Events sent before the bridge has heard from the registry which events are listened to are
// lost: the window's activation and the first focus wait for a few iterations and a moment.
constexpr int kGreetIterations = 4;
constexpr gint64 kGreetMicroseconds = 150 * 1000;

struct Hook {
    guint signal;
    gulong id;
};

struct State {
    const A11Y_HOST* host = nullptr;
    HWND window = nullptr;
    AtkObject* root = nullptr;
    AtkObject* frame = nullptr;
    std::vector<AtkObject*> children;  // child id i + 1 at i
    AtkObject* focused = nullptr;      // the object last told focused
    bool active = false;               // the frame last told active
    bool enabled = true;
    bool greeted = false;
    int iterations = 0;
    gint64 started = 0;
    gint priority = 0;
    std::vector<Hook> hooks;  // a global event listener's id is its index + 1
    std::string lastMessage;  // GLib's last warning, a reason for a failed start
};
State state;

// The window's accessible object, released when it goes out of scope.
class Object {
public:
    Object() : object_(state.host && state.window ? state.host->object(state.window) : nullptr) {}
    ~Object() {
        if (object_) object_->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    IAccessible* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_;
};

using TextCall = HRESULT (IAccessible::*)(LONG, LPSTR, int);

std::string Utf8(const char* text) {
    char utf8[kTextSize * 3];
    state.host->toUtf8(text, utf8, int(sizeof utf8));
    return utf8;
}

std::string ChildText(LONG id, TextCall call) {
    Object object;
    char text[kTextSize] = "";
    if (!object || (object.operator->()->*call)(id, text, int(sizeof text)) != S_OK) return "";
    return Utf8(text);
}

std::string WindowTitle() {
    char text[kTextSize] = "";
    state.host->windowText(state.window, text, int(sizeof text));
    return Utf8(text);
}

// ---------------------------------------------------------------------------------------------
// The objects: the application, the frame, the children

struct Root {
    AtkObject parent;
};
struct RootClass {
    AtkObjectClass parent;
};
struct Frame {
    AtkObject parent;
};
struct FrameClass {
    AtkObjectClass parent;
};
struct Child {
    AtkObject parent;
    LONG id;
};
struct ChildClass {
    AtkObjectClass parent;
};

GType RootType(void);
GType FrameType(void);
GType ChildType(void);

LONG IdOf(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_TYPE(object, ChildType()) ? reinterpret_cast<Child*>(object)->id
                                                            : CHILDID_SELF;
}

// -- the application

gint RootChildCount(AtkObject*) { return state.frame ? 1 : 0; }
AtkObject* RootChild(AtkObject*, gint index) {
    return index == 0 && state.frame ? ATK_OBJECT(g_object_ref(state.frame)) : nullptr;
}
const gchar* RootName(AtkObject*) { return g_get_prgname() ? g_get_prgname() : "inimenu"; }

void RootClassInit(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = RootChildCount;
    atk->ref_child = RootChild;
    atk->get_name = RootName;
}
void RootInit(GTypeInstance* instance, gpointer) { ATK_OBJECT(instance)->role = ATK_ROLE_APPLICATION; }

// -- the frame and the children's common parts

gint FrameChildCount(AtkObject*) { return gint(state.children.size()); }
AtkObject* FrameChild(AtkObject*, gint index) {
    if (index < 0 || size_t(index) >= state.children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(state.children[size_t(index)]));
}
gint FrameIndex(AtkObject*) { return 0; }

void AddState(AtkStateSet* set, AtkStateType type, bool on) {
    if (on) atk_state_set_add_state(set, type);
}

AtkStateSet* FrameStates(AtkObject* frame) {
    AtkStateSet* set = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(frame)))
                           ->ref_state_set(frame);
    HWND w = state.window;
    bool visible = state.host->isVisible(w), iconic = state.host->isIconic(w);
    bool enabled = state.host->isEnabled(w);
    AddState(set, ATK_STATE_ACTIVE, state.host->activeWindow() == w);
    AddState(set, ATK_STATE_ENABLED, enabled);
    AddState(set, ATK_STATE_SENSITIVE, enabled);
    AddState(set, ATK_STATE_VISIBLE, visible);
    AddState(set, ATK_STATE_SHOWING, visible && !iconic);
    AddState(set, ATK_STATE_ICONIFIED, iconic);
    Object object;
    LONG s = 0;
    if (object && object->get_accState(CHILDID_SELF, &s) == S_OK)
        AddState(set, ATK_STATE_FOCUSED, s & STATE_SYSTEM_FOCUSED);
    return set;
}

AtkStateSet* ChildStates(AtkObject* child) {
    AtkStateSet* set = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(child)))
                           ->ref_state_set(child);
    Object object;
    LONG s = 0;
    if (!object || object->get_accState(IdOf(child), &s) != S_OK) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    bool enabled = !(s & STATE_SYSTEM_UNAVAILABLE) && state.host->isEnabled(state.window);
    AddState(set, ATK_STATE_ENABLED, enabled);
    AddState(set, ATK_STATE_SENSITIVE, enabled);
    AddState(set, ATK_STATE_VISIBLE, true);
    AddState(set, ATK_STATE_SHOWING, !(s & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)));
    AddState(set, ATK_STATE_FOCUSABLE, s & STATE_SYSTEM_FOCUSABLE);
    AddState(set, ATK_STATE_FOCUSED, s & STATE_SYSTEM_FOCUSED);
    AddState(set, ATK_STATE_HAS_POPUP, s & STATE_SYSTEM_HASPOPUP);
    AddState(set, ATK_STATE_READ_ONLY, s & STATE_SYSTEM_READONLY);
    return set;
}

gint ChildIndex(AtkObject* child) { return gint(IdOf(child)) - 1; }

void FrameClassInit(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = FrameChildCount;
    atk->ref_child = FrameChild;
    atk->get_index_in_parent = FrameIndex;
    atk->ref_state_set = FrameStates;
}
void FrameInit(GTypeInstance* instance, gpointer) { ATK_OBJECT(instance)->role = ATK_ROLE_FRAME; }

void ChildClassInit(gpointer klass, gpointer) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_index_in_parent = ChildIndex;
    atk->ref_state_set = ChildStates;
}

// -- AtkComponent: extents in the coordinates asked for, and grab_focus

void Extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
             AtkCoordType coordinates) {
    *x = *y = *width = *height = 0;
    RECT frame = {};
    state.host->windowRect(state.window, &frame);
    LONG left = frame.left, top = frame.top, w = frame.right - frame.left, h = frame.bottom - frame.top;
    if (G_TYPE_CHECK_INSTANCE_TYPE(component, ChildType())) {
        Object object;
        if (!object || object->accLocation(&left, &top, &w, &h, IdOf(component)) != S_OK) return;
    }
    if (coordinates != ATK_XY_SCREEN) {
        left -= frame.left;
        top -= frame.top;
    }
    *x = gint(left);
    *y = gint(top);
    *width = gint(w);
    *height = gint(h);
}

gboolean GrabFocus(AtkComponent* component) {
    Object object;
    return object && object->accSelect(SELFLAG_TAKEFOCUS, IdOf(component)) == S_OK;
}

AtkObject* AtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coordinates) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(component, ChildType())) return nullptr;
    if (coordinates != ATK_XY_SCREEN) {
        RECT frame = {};
        state.host->windowRect(state.window, &frame);
        x += gint(frame.left);
        y += gint(frame.top);
    }
    Object object;
    LONG id = 0;
    if (!object || object->accHitTest(x, y, &id) != S_OK || id < 1 ||
        size_t(id) > state.children.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(state.children[size_t(id) - 1]));
}

void ComponentInit(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = Extents;
    component->grab_focus = GrabFocus;
    component->ref_accessible_at_point = AtPoint;
}

// -- AtkAction: the buttons' one action

gint ActionCount(AtkAction* action) {
    Object object;
    LONG role = 0;
    return object && object->get_accRole(IdOf(action), &role) == S_OK && role == ROLE_SYSTEM_PUSHBUTTON;
}
gboolean DoAction(AtkAction* action, gint index) {
    Object object;
    return index == 0 && object && object->accDoDefaultAction(IdOf(action)) == S_OK;
}
const gchar* ActionName(AtkAction*, gint index) { return index == 0 ? "press" : nullptr; }
const gchar* ActionLocalizedName(AtkAction* action, gint index) {
    static std::string name;
    if (index != 0) return nullptr;
    name = ChildText(IdOf(action), &IAccessible::get_accDefaultAction);
    return name.c_str();
}

void ActionInit(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = ActionCount;
    action->do_action = DoAction;
    action->get_name = ActionName;
    action->get_localized_name = ActionLocalizedName;
}

GType MakeType(GType parent, const char* name, guint16 classSize, GClassInitFunc classInit,
               guint16 instanceSize, GInstanceInitFunc instanceInit) {
    GTypeInfo info = {};
    info.class_size = classSize;
    info.class_init = classInit;
    info.instance_size = instanceSize;
    info.instance_init = instanceInit;
    return g_type_register_static(parent, name, &info, GTypeFlags(0));
}

GType RootType(void) {
    static GType type = MakeType(ATK_TYPE_OBJECT, "InimenuA11yRoot", sizeof(RootClass),
                                 RootClassInit, sizeof(Root), RootInit);
    return type;
}

GType FrameType(void) {
    static GType type = [] {
        GType t = MakeType(ATK_TYPE_OBJECT, "InimenuA11yFrame", sizeof(FrameClass), FrameClassInit,
                           sizeof(Frame), FrameInit);
        GInterfaceInfo window = {}, component = {ComponentInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_WINDOW, &window);
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        return t;
    }();
    return type;
}

GType ChildType(void) {
    static GType type = [] {
        GType t = MakeType(ATK_TYPE_OBJECT, "InimenuA11yChild", sizeof(ChildClass), ChildClassInit,
                           sizeof(Child), nullptr);
        GInterfaceInfo component = {ComponentInit, nullptr, nullptr};
        GInterfaceInfo action = {ActionInit, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
        return t;
    }();
    return type;
}

// ---------------------------------------------------------------------------------------------
// The children, and what changes of them

// The frame's name and description, told to listeners when they change.
void UpdateFrameTexts(void) {
    std::string title = WindowTitle(), description = ChildText(CHILDID_SELF, &IAccessible::get_accDescription);
    const gchar* oldTitle = atk_object_get_name(state.frame);
    const gchar* oldDescription = atk_object_get_description(state.frame);
    if (!oldTitle || title != oldTitle) atk_object_set_name(state.frame, title.c_str());
    if (!oldDescription || description != oldDescription)
        atk_object_set_description(state.frame, description.c_str());
}

// Makes the children afresh from the accessible object; told (children-changed) when notify.
void MakeChildren(bool notify) {
    std::vector<AtkObject*> old;
    old.swap(state.children);
    state.focused = nullptr;
    for (size_t i = old.size(); i-- > 0;) {
        if (notify) g_signal_emit_by_name(state.frame, "children-changed::remove", guint(i), old[i]);
        atk_object_notify_state_change(old[i], ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(old[i]);
    }
    Object object;
    LONG count = 0;
    if (!object || object->get_accChildCount(&count) != S_OK) count = 0;
    for (LONG id = 1; id <= count; id++) {
        auto* child = static_cast<Child*>(g_object_new(ChildType(), nullptr));
        child->id = id;
        AtkObject* atk = ATK_OBJECT(child);
        LONG role = 0;
        object->get_accRole(id, &role);
        atk->role = role == ROLE_SYSTEM_PUSHBUTTON ? ATK_ROLE_PUSH_BUTTON : ATK_ROLE_LABEL;
        atk_object_set_name(atk, ChildText(id, &IAccessible::get_accName).c_str());
        atk_object_set_description(atk, ChildText(id, &IAccessible::get_accDescription).c_str());
        atk_object_set_parent(atk, state.frame);
        state.children.push_back(atk);
        if (notify) g_signal_emit_by_name(state.frame, "children-changed::add", guint(id - 1), atk);
    }
}

AtkObject* ObjectOf(LONG id) {
    if (id >= 1 && size_t(id) <= state.children.size()) return state.children[size_t(id) - 1];
    return state.frame;
}

void TellFocus(LONG id) {
    AtkObject* now = ObjectOf(id);
    if (state.focused && state.focused != now)
        atk_object_notify_state_change(state.focused, ATK_STATE_FOCUSED, FALSE);
    state.focused = now;
    atk_object_notify_state_change(now, ATK_STATE_FOCUSED, TRUE);
    atk_focus_tracker_notify(now);
}

void TellActivation(void) {
    bool active = state.host->activeWindow() == state.window;
    if (active == state.active) return;
    state.active = active;
    g_signal_emit_by_name(state.frame, active ? "activate" : "deactivate");
    atk_object_notify_state_change(state.frame, ATK_STATE_ACTIVE, active);
}

void TellEnabled(void) {
    bool enabled = state.host->isEnabled(state.window);
    if (enabled == state.enabled) return;
    state.enabled = enabled;
    for (AtkObject* o : state.children) {
        atk_object_notify_state_change(o, ATK_STATE_SENSITIVE, enabled);
        atk_object_notify_state_change(o, ATK_STATE_ENABLED, enabled);
    }
    atk_object_notify_state_change(state.frame, ATK_STATE_SENSITIVE, enabled);
    atk_object_notify_state_change(state.frame, ATK_STATE_ENABLED, enabled);
}

// The window's activation and where the focus is, once the bridge can be heard.
gboolean Greet(gpointer) {
    if (state.iterations < kGreetIterations || g_get_monotonic_time() - state.started < kGreetMicroseconds)
        return G_SOURCE_CONTINUE;
    state.greeted = true;
    TellActivation();
    Object object;
    LONG focus = -1;
    if (object && object->get_accFocus(&focus) == S_OK) TellFocus(focus);
    return G_SOURCE_REMOVE;
}

void Event(DWORD event, HWND window, LONG objectId, LONG childId) {
    if (!state.frame) return;
    if (event == EVENT_SYSTEM_FOREGROUND) {
        if (state.greeted) TellActivation();
        return;
    }
    if (window != state.window) return;
    if (objectId == OBJID_WINDOW) {
        if (event == EVENT_OBJECT_NAMECHANGE) UpdateFrameTexts();
        if (event == EVENT_OBJECT_STATECHANGE) TellEnabled();
        return;
    }
    if (objectId != OBJID_CLIENT) return;
    if (event == EVENT_OBJECT_REORDER) {
        UpdateFrameTexts();
        MakeChildren(true);
    } else if (event == EVENT_OBJECT_FOCUS && state.greeted) {
        TellFocus(childId);
    }
}

// ---------------------------------------------------------------------------------------------
// ATK's toolkit part: the root and the global event listeners

AtkObject* GetRoot(void) { return state.root; }
const gchar* ToolkitName(void) { return "inimenu"; }
const gchar* ToolkitVersion(void) { return "1"; }

// "Family:Type:signal" (as the bridge names ATK's signals): an emission hook on the signal.
guint AddListener(GSignalEmissionHook listener, const gchar* eventType) {
    gchar** parts = g_strsplit(eventType, ":", 3);
    guint id = 0;
    if (g_strv_length(parts) == 3) {
        GType type = g_type_from_name(parts[1]);
        guint signal = type ? g_signal_lookup(parts[2], type) : 0;
        if (signal) {
            state.hooks.push_back(Hook{signal, g_signal_add_emission_hook(signal, 0, listener,
                                                                          g_strdup(eventType), g_free)});
            id = guint(state.hooks.size());
        }
    }
    g_strfreev(parts);
    return id;
}

void RemoveListener(guint id) {
    if (id == 0 || id > state.hooks.size() || !state.hooks[id - 1].signal) return;
    g_signal_remove_emission_hook(state.hooks[id - 1].signal, state.hooks[id - 1].id);
    state.hooks[id - 1].signal = 0;
}

void KeepMessage(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    state.lastMessage = std::string(domain ? domain : "") + (domain ? ": " : "") + (message ? message : "");
}

bool HaveSessionBus(void) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    return runtime && stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// ---------------------------------------------------------------------------------------------
// The main context in the layer's wait

bool Prepare(int* timeout) {
    gint priority = 0;
    bool ready = g_main_context_prepare(g_main_context_default(), &priority);
    state.priority = priority;
    if (ready) *timeout = 0;
    return ready;
}

int Query(pollfd* fds, int capacity, int* timeout) {
    gint wanted = -1;
    int count = g_main_context_query(g_main_context_default(), state.priority, &wanted, reinterpret_cast<GPollFD*>(fds), capacity);
    if (wanted >= 0 && (*timeout < 0 || wanted < *timeout)) *timeout = wanted;
    return count;
}

bool Check(pollfd* fds, int count) {
    return g_main_context_check(g_main_context_default(), state.priority, reinterpret_cast<GPollFD*>(fds), count);
}

void Dispatch(void) {
    g_main_context_dispatch(g_main_context_default());
    state.iterations++;
}

void Stop(void) {
    if (!state.frame) return;
    atk_bridge_adaptor_cleanup();
    g_main_context_release(g_main_context_default());
    state.frame = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool inimenu_a11y_start(
    const A11Y_HOST* host, HWND window, A11Y_PLUGIN* plugin, char* why, int size) {
    auto fail = [&](const std::string& reason) {
        std::snprintf(why, size_t(size), "%s", reason.c_str());
        return false;
    };
    if (state.frame) return fail("already started");
    if (!HaveSessionBus()) return fail("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    if (!g_main_context_acquire(g_main_context_default())) return fail("GLib's main context belongs to another thread");
    state.host = host;
    state.window = window;
    if (!g_get_prgname()) g_set_prgname(program_invocation_short_name);

    g_type_class_unref(g_type_class_ref(ATK_TYPE_OBJECT));
    g_type_default_interface_unref(g_type_default_interface_ref(ATK_TYPE_WINDOW));
    g_type_default_interface_unref(g_type_default_interface_ref(ATK_TYPE_COMPONENT));
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    util->add_global_event_listener = AddListener;
    util->remove_global_event_listener = RemoveListener;

    state.root = ATK_OBJECT(g_object_new(RootType(), nullptr));
    state.frame = ATK_OBJECT(g_object_new(FrameType(), nullptr));
    atk_object_set_parent(state.frame, state.root);
    UpdateFrameTexts();
    MakeChildren(false);

    // The bridge's complaints become the reason given, rather than lines on the error output.
    const char* domains[] = {"dbind", "atk-bridge", "GLib-GObject"};
    guint handlers[3];
    for (int i = 0; i < 3; i++)
        handlers[i] = g_log_set_handler(domains[i], GLogLevelFlags(G_LOG_LEVEL_MASK), KeepMessage, nullptr);
    state.lastMessage.clear();
    int failed = atk_bridge_adaptor_init(nullptr, nullptr);
    for (int i = 0; i < 3; i++) g_log_remove_handler(domains[i], handlers[i]);
    if (failed) {
        for (AtkObject* child : state.children) g_object_unref(child);
        state.children.clear();
        g_object_unref(state.frame);
        state.frame = nullptr;
        g_main_context_release(g_main_context_default());
        return fail("the AT-SPI bridge did not start" +
                    (state.lastMessage.empty() ? std::string() : ": " + state.lastMessage));
    }
    state.started = g_get_monotonic_time();
    g_timeout_add(20, Greet, nullptr);
    *plugin = A11Y_PLUGIN{Event, Prepare, Query, Check, Dispatch, Stop};
    return true;
}
