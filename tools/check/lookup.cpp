#include "check/lookup.h"

#include "check/line_index.h"
#include "check/report.h"
#include "menu/tree.h"
#include "state/screen_state.h"
#include "validate/check.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace fs = std::filesystem;

const PictureLook& LookUpPicture(Lookups* lookups, const std::string& path) {
    auto found = lookups->pictures.find(path);
    if (found != lookups->pictures.end()) return found->second;
    PictureLook look{PictureOk, 0, 0};
    HGLOBAL block = nullptr;
    look.fault = ReadPictureFile(path.c_str(), &block);
    if (block) {
        PictureSize(static_cast<const BITMAPINFOHEADER*>(GlobalLock(block)), &look.width,
                    &look.height);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return lookups->pictures.emplace(path, look).first->second;
}

// The file calls keep a file's full name in OFSTRUCT's 128 bytes (OFS_MAXPATHNAME); a longer
// name is left to them, whatever the listings say.
static const size_t kShortPath = 128;

// The most names the medium's listing takes before it stops (a root with far more files than a
// medium holds: the rest is listed when a path asks for it).
static const size_t kListingBudget = size_t(1) << 20;

// The names in one folder, listed once.
struct FolderListing {
    enum Kind : char { File, Folder, Other };  // Other: a link, a device, ... (asked about)
    struct Entry {
        std::string_view name;
        size_t hash;  // of the name, letter case aside
        Kind kind;
        size_t nextSameName;  // the next entry of the same name in other letters, or SIZE_MAX
    };
    bool listed = false;  // the folder could be read
    std::string names;    // every name, one after the other
    std::vector<Entry> entries;
    // The first entry of each name, letter case aside, by its hash: open addressing, each slot
    // holding an entry's index plus one, 0 when free.
    std::vector<size_t> slots;

    // The slot of the first entry named name (letter case aside), or the free slot for it.
    size_t SlotOf(std::string_view name, size_t hash) const {
        size_t mask = slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            size_t slot = slots[at];
            if (!slot) return at;
            const Entry& entry = entries[slot - 1];
            if (entry.hash == hash && SameName(entry.name, name)) return at;
        }
    }
};

// The listings that one thread asked for last, by their names: a path's folders, from the root
// down.
struct RecentFolders {
    struct Folder {
        std::string name;
        const FolderListing* listing = nullptr;
    };
    Folder folders[4];
};

// The listings of the medium's folders by their names as found ("" for the root, "setup",
// "setup/tools"), made by a thread of their own or, for a folder it has not come to, by the
// checks. A null listing is being made.
struct FolderLists {
    fs::path root;
    std::mutex mutex;
    std::condition_variable made;
    std::unordered_map<std::string, std::unique_ptr<FolderListing>> folders;
    std::atomic<bool> stop{false};
    std::thread walker;
    RecentFolders recent;  // the checks' own; each helper thread has its own

    ~FolderLists() {
        stop = true;
        if (walker.joinable()) walker.join();
    }
};

// Appends the last name of path: where paths are held in narrow characters, as they are held.
template <typename Path>
static void AppendName(const Path& path, std::string* names) {
    if constexpr (std::is_same_v<typename Path::value_type, char>) {
        const auto& full = path.native();
        names->append(full, full.find_last_of('/') + 1);
    } else {
        *names += path.filename().string();
    }
}

// Lists folder below root; stops early (the listing unread) when stop is set.
static void ListFolder(const fs::path& root, const std::string& folder, FolderListing* listing,
                       const std::atomic<bool>& stop) {
    std::error_code error;
    fs::directory_iterator names(folder.empty() ? root : root / fs::path(folder), error);
    if (error) return;
    std::vector<std::pair<size_t, size_t>> places;  // each name's place in listing->names
    std::vector<FolderListing::Kind> kinds;
    try {
        for (; names != fs::directory_iterator(); names.increment(error)) {
            if (stop) return;
            const fs::directory_entry& entry = *names;
            // The type comes with the name where the system gives it; a link is never followed.
            FolderListing::Kind kind = FolderListing::Other;
            if (!entry.is_symlink(error) && !error) {
                if (entry.is_directory(error))
                    kind = FolderListing::Folder;
                else if (!error && entry.is_regular_file(error))
                    kind = FolderListing::File;
            }
            if (error) kind = FolderListing::Other, error.clear();
            places.emplace_back(listing->names.size(), 0);
            AppendName(entry.path(), &listing->names);
            places.back().second = listing->names.size() - places.back().first;
            kinds.push_back(kind);
        }
    } catch (const std::exception&) {
        return;  // a name that the narrow characters cannot hold: the folder is not listed
    }
    if (error) return;
    listing->entries.reserve(places.size());
    size_t size = 16;
    while (size < 2 * places.size()) size *= 2;
    listing->slots.assign(size, 0);
    for (size_t i = 0; i < places.size(); i++) {
        std::string_view name(listing->names.data() + places[i].first, places[i].second);
        size_t hash = FoldedHash()(name);
        listing->entries.push_back({name, hash, kinds[i], SIZE_MAX});
        size_t& slot = listing->slots[listing->SlotOf(name, hash)];
        if (!slot) {
            slot = i + 1;
            continue;
        }
        size_t at = slot - 1;  // the same name in other letters: kept in a chain
        while (listing->entries[at].nextSameName != SIZE_MAX) at = listing->entries[at].nextSameName;
        listing->entries[at].nextSameName = i;
    }
    listing->listed = true;
}

// Makes the listing of folder unless it is made or being made; null when it was.
static FolderListing* Claim(FolderLists* lists, const std::string& folder) {
    std::lock_guard<std::mutex> lock(lists->mutex);
    if (!lists->folders.try_emplace(folder).second) return nullptr;
    return new FolderListing;
}

static void Publish(FolderLists* lists, const std::string& folder, FolderListing* listing) {
    {
        std::lock_guard<std::mutex> lock(lists->mutex);
        lists->folders[folder].reset(listing);
    }
    lists->made.notify_all();
}

// The thread's work: every folder below the root, breadth first, up to the budget of names.
static void WalkMedium(FolderLists* lists) {
    std::vector<std::string> queue(1, std::string());
    size_t names = 0;
    for (size_t next = 0; next < queue.size() && names < kListingBudget && !lists->stop; next++) {
        std::string folder = queue[next];
        FolderListing* listing = Claim(lists, folder);
        if (!listing) continue;  // the checks asked for it first
        ListFolder(lists->root, folder, listing, lists->stop);
        names += listing->entries.size();
        for (const FolderListing::Entry& entry : listing->entries) {
            if (entry.kind != FolderListing::Folder) continue;
            queue.push_back(folder.empty() ? std::string(entry.name)
                                           : folder + '/' + std::string(entry.name));
        }
        Publish(lists, folder, listing);
    }
}

void ListMedium(Lookups* lookups) {
    if (lookups->folders) return;
    auto lists = std::make_shared<FolderLists>();
    std::error_code error;
    lists->root = fs::current_path(error);
    if (error) return;
    try {
        lists->walker = std::thread(WalkMedium, lists.get());
    } catch (const std::system_error&) {
        // No thread: the checks list the folders they ask for.
    }
    lookups->folders = std::move(lists);
}

// The listing of folder, made here when the thread has not come to it, awaited when it is being
// made.
static const FolderListing* MadeFolder(FolderLists* lists, const std::string& folder) {
    std::unique_lock<std::mutex> lock(lists->mutex);
    for (;;) {
        auto found = lists->folders.find(folder);
        if (found == lists->folders.end()) break;
        if (found->second) return found->second.get();
        lists->made.wait(lock);
    }
    lock.unlock();
    FolderListing* listing = Claim(lists, folder);
    if (!listing) return MadeFolder(lists, folder);  // claimed in between
    static const std::atomic<bool> never{false};
    ListFolder(lists->root, folder, listing, never);
    Publish(lists, folder, listing);
    return listing;
}

static const FolderListing* Folder(FolderLists* lists, RecentFolders* recents,
                                   const std::string& folder, size_t depth) {
    RecentFolders::Folder& recent = recents->folders[depth % std::size(recents->folders)];
    if (recent.listing && recent.name == folder) return recent.listing;
    recent.listing = MadeFolder(lists, folder);
    recent.name = folder;
    return recent.listing;
}

// The entry that a name of a path finds in a folder as the launcher's file layer finds it: the
// name as written, or else the smallest in byte order of those that differ only in letter case.
static const FolderListing::Entry* FindEntry(const FolderListing& listing, std::string_view name) {
    size_t slot = listing.slots[listing.SlotOf(name, FoldedHash()(name))];
    if (!slot) return nullptr;
    const FolderListing::Entry* best = nullptr;
    for (size_t at = slot - 1; at != SIZE_MAX; at = listing.entries[at].nextSameName) {
        const FolderListing::Entry& entry = listing.entries[at];
        if (entry.name == name) return &entry;
        if (!best || entry.name < best->name) best = &entry;
    }
    return best;
}

// A name that every system finds as it is written: not "..", no drive or stream, no trailing dot
// or blank (which Windows drops), nothing but printable ASCII (whose letter case every system
// folds alike).
static bool PlainName(std::string_view name) {
    if (name == ".." || name.back() == '.' || name.back() == ' ') return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u >= 0x7F || c == ':') return false;
    }
    return true;
}

static size_t RootLength(Lookups* lookups) {
    if (lookups->rootLength == SIZE_MAX) {
        char buffer[kShortPath];
        DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
        lookups->rootLength = length && length < sizeof buffer ? length : kShortPath;
    }
    return lookups->rootLength;
}

// Whether a name that a folder's listing lacks is missing for every system's file calls too: not
// a short name that Windows makes for a long one ("PROGRA~1"), nor a device that Windows finds in
// every folder ("nul.txt", "COM1").
static bool SurelyMissing(std::string_view name) {
    if (name.find('~') != std::string_view::npos) return false;
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (SameName(base, device)) return false;
    }
    bool numbered = base.size() == 4 && (SameName(base.substr(0, 3), "COM") ||
                                         SameName(base.substr(0, 3), "LPT"));
    return !numbered;
}

enum Listing { ListedMissing, ListedFound, NotListed };

// What the listings show of path: a file or a folder (found), or nothing there (missing), for a
// relative path of plain names; NotListed when they cannot tell.
static Listing Listed(FolderLists* lists, RecentFolders* recent, size_t rootLength,
                      std::string_view path) {
    // A final "\." names what stands before it, as the file layer and Windows read it.
    while (path.size() >= 2 && path.back() == '.' &&
           (path[path.size() - 2] == '\\' || path[path.size() - 2] == '/')) {
        path.remove_suffix(2);
    }
    if (!lists || path.empty() || rootLength + 1 + path.size() >= kShortPath) return NotListed;
    if (path[0] == '\\' || path[0] == '/' || path.back() == '\\' || path.back() == '/')
        return NotListed;
    std::string folder;  // the folders found so far, by their names as found
    size_t depth = 0;
    bool missing = false;  // a folder on the way is not there
    for (size_t start = 0; start < path.size();) {
        size_t end = start;
        while (end < path.size() && path[end] != '\\' && path[end] != '/') end++;
        std::string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (!PlainName(name)) return NotListed;
        if (missing) continue;  // the rest of the path need only be plain
        const FolderListing* listing = Folder(lists, recent, folder, depth++);
        if (!listing->listed) return NotListed;
        const FolderListing::Entry* entry = FindEntry(*listing, name);
        if (!entry) {
            if (!SurelyMissing(name)) return NotListed;
            missing = true;
            continue;
        }
        if (entry->kind == FolderListing::Other) return NotListed;
        if (end >= path.size()) return ListedFound;  // a file, or a folder, which cannot be opened
        if (entry->kind != FolderListing::Folder) {
            missing = true;  // a file where a folder should be
            continue;
        }
        if (!folder.empty()) folder += '/';
        folder += entry->name;
    }
    return missing ? ListedMissing : NotListed;
}

// The slot of the path that starts at key in the table, or the free slot for it.
static size_t SlotOf(const KnownPaths& known, const char* key) {
    size_t mask = known.keys.size() - 1;
    for (size_t at = (reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B1u & mask;;
         at = (at + 1) & mask) {
        if (!known.keys[at] || known.keys[at] == key) return at;
    }
}

// Waits for the helpers of LookUpPaths.
static void AwaitKnownPaths(KnownPaths* known) {
    for (std::thread& helper : known->helpers) helper.join();
    known->helpers.clear();
}

void LookUpPaths(Lookups* lookups, const std::vector<const char*>& paths) {
    KnownPaths& known = lookups->known;
    AwaitKnownPaths(&known);
    known = KnownPaths();
    if (!lookups->folders || paths.empty()) return;
    size_t size = 64;
    while (size < 2 * paths.size()) size *= 2;
    known.keys.assign(size, nullptr);
    known.answers.assign(size, NotListed);
    std::vector<size_t>& slots = known.asked;
    for (const char* path : paths) {
        size_t slot = SlotOf(known, path);
        if (known.keys[slot]) continue;
        known.keys[slot] = path;
        slots.push_back(slot);
    }
    // Each thread takes one run of the paths, with folders of its own to remember.
    FolderLists* lists = lookups->folders.get();
    size_t rootLength = RootLength(lookups);
    auto lookUp = [&known, lists, rootLength](size_t first, size_t last) {
        RecentFolders recent;
        for (size_t i = first; i < last; i++) {
            size_t slot = known.asked[i];
            known.answers[slot] = static_cast<char>(Listed(lists, &recent, rootLength, known.keys[slot]));
        }
    };
    const size_t kPerThread = 4096;  // fewer paths than this are not worth a thread
    size_t threads = std::min<size_t>(4, slots.size() / kPerThread + 1);
    size_t done = 0;
    for (size_t t = 0; t < threads; t++) {
        size_t last = slots.size() * (t + 1) / threads;
        try {
            known.helpers.emplace_back(lookUp, done, last);
            done = last;
        } catch (const std::system_error&) {
            break;  // the rest is looked up when it is asked for
        }
    }
}

void ForgetKnownPaths(Lookups* lookups) {
    AwaitKnownPaths(&lookups->known);
    lookups->known = KnownPaths();
}

bool LookUpPath(Lookups* lookups, std::string_view path) {
    KnownPaths& known = lookups->known;
    Listing listed = NotListed;
    if (!known.keys.empty()) {
        AwaitKnownPaths(&known);
        size_t slot = SlotOf(known, path.data());
        // A path is known by where it is held, and only as a whole string.
        if (known.keys[slot] && path.data()[path.size()] == '\0')
            listed = static_cast<Listing>(known.answers[slot]);
    }
    if (listed == NotListed && lookups->folders)
        listed = Listed(lookups->folders.get(), &lookups->folders->recent, RootLength(lookups), path);
    if (listed != NotListed) return listed == ListedFound;
    auto found = lookups->paths.find(path);
    if (found != lookups->paths.end()) return found->second;
    // A folder cannot be opened as a file: Windows refuses it with "access denied", and so does
    // the launcher's file layer, while a missing name gives "file" or "path not found".
    std::string name(path);
    OFSTRUCT info;
    bool exists = OpenFile(name.c_str(), &info, OF_EXIST) != HFILE_ERROR ||
                  GetLastError() == ERROR_ACCESS_DENIED;
    return lookups->paths.emplace(std::move(name), exists).first->second;
}

bool HasDirectoryPart(std::string_view path) {
    return path.find_first_of("\\/:") != std::string_view::npos;
}

void CheckDirectoryPart(FileReport* report, int line, const std::string& what,
                        const std::string& path) {
    if (HasDirectoryPart(path)) return;
    AddWarning(report, line, "no-directory",
               what +
                   " has no directory part: Windows reads such a file from the Windows "
                   "directory, not the current one (write .\\" +
                   path + ")");
}

bool LookUpCommand(Lookups* lookups, std::string_view path) {
    if (LookUpPath(lookups, path)) return true;
    if (HasDirectoryPart(path)) return false;
    const char* search = std::getenv("PATH");
    std::string list = search ? search : "";
    // Windows separates the folders of PATH with ";", other systems with ":".
    char separator = list.find(';') != std::string::npos ? ';' : ':';
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(separator, start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && LookUpPath(lookups, folder + "\\" + std::string(path))) return true;
    }
    return false;
}

// Builds the tree of path as the language switch would, and puts the tree in use back.
static bool BuildsTree(const std::string& path) {
    MenuNode* root = screenState.root;
    char definition[sizeof screenState.definitionPath];
    std::memcpy(definition, screenState.definitionPath, sizeof definition);
    lstrcpynA(screenState.definitionPath, path.c_str(), sizeof screenState.definitionPath);
    bool built = LoadMenuTree() != 0;
    FreeMenuNode(screenState.root);
    screenState.root = root;
    std::memcpy(screenState.definitionPath, definition, sizeof definition);
    return built;
}

const DefinitionLook& LookUpDefinition(Lookups* lookups, const std::string& path) {
    auto found = lookups->definitions.find(path);
    if (found != lookups->definitions.end()) return found->second;
    DefinitionLook look{false, ValidationNoPath, {}, false};
    OFSTRUCT info;
    HFILE file = OpenFile(path.c_str(), &info, OF_READ);
    look.opens = file != HFILE_ERROR;
    if (look.opens) {
        _lclose(file);
        look.outcome = CheckDefinition(path.c_str());
        for (int i = 0; i < errorLog.entries; i++) {
            const ErrorEntry& record = errorLog.records[i];
            look.entries.emplace_back(errorLog.text + record.start, record.length);
        }
        ReleaseErrorLog();
        look.treeFailed = look.outcome == ValidationPassed && !BuildsTree(path);
    }
    return lookups->definitions.emplace(path, look).first->second;
}

void ForgetLookups(Lookups* lookups) {
    lookups->pictures.clear();
    lookups->paths.clear();
    lookups->definitions.clear();
    ForgetKnownPaths(lookups);
    lookups->folders.reset();
    lookups->rootLength = SIZE_MAX;
}
