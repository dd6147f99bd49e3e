/*
 * Reaches the desktop address books by loading GLib, GObject and libebook with dlopen, binding
 * each needed function into Library with dlsym, then creating the source registry; only open
 * builds an instance, so every other member can rely on a bound Library and a live registry.
 * Reading connects a client per address book, queries all its contacts, turns each into vCard 3.0
 * text and passes it to vcard::appendVcards. Failures map to missing(), for absent libraries,
 * services or books, or to unreadable(), for a book that cannot be connected, read or written.
 */
#include "zentorix/interchange/desktop_address_book/desktop_address_book.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zentorix/interchange/vcard/address_book_messages.h"

namespace zentorix::interchange::desktop_address_book {

namespace {

// The few GLib and EDS types we touch, by their C layouts.
struct GError {
    // Mirrors the C layout of GError; only message is read, in takeError.
    std::uint32_t domain;
    int code;
    char* message;
};
// Walked through next in addressBooks.
struct GList {
    void* data;
    GList* next;
    GList* prev;
};
// Walked through next in readContacts.
struct GSList {
    void* data;
    GSList* next;
};
using GDestroyNotify = void (*)(void*);

// Filters e_source_registry_list_enabled to address book sources.
constexpr const char* kAddressBookExtension = "Address Book";  // E_SOURCE_EXTENSION_ADDRESS_BOOK
// Format argument handed to e_vcard_to_string.
constexpr int kVcardFormat30 = 1;                              // EVC_FORMAT_VCARD_30
// (guint32) -1: do not wait for the backend to report itself connected; a
// remote book is read from its cache at once, and a backend that never comes
// online (no network) would otherwise hold the import for the whole wait, or
// for ever with 0.
constexpr unsigned kConnectWaitSeconds = 0xFFFFFFFFu;
// Query for every contact: any field containing the empty string.
constexpr const char* kAllContacts = "(contains \"x-evolution-any-field\" \"\")";

// Installed sonames, newest first; the loader's own search path finds them.
constexpr const char* kEbookNames[] = {"libebook-1.2.so.21", "libebook-1.2.so.20", "libebook-1.2.so.19",
                                       "libebook-1.2.so.17", "libebook-1.2.so.16"};

// Opened with RTLD_NODELETE: GLib's worker threads outlive any handle, so
// the libraries must never be unmapped.
class LibraryHandle {
public:
    LibraryHandle() = default;
    explicit LibraryHandle(void* handle) : handle_(handle) {}
    LibraryHandle(LibraryHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    // Swapping hands the old handle to the moved-from object, whose destructor closes it.
    LibraryHandle& operator=(LibraryHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    // With RTLD_NODELETE, dlclose only drops the reference; the library stays mapped.
    ~LibraryHandle() {
        if (handle_) ::dlclose(handle_);
    }
    void* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

DesktopResult missing(std::string detail) {
    return {vcard::kMessageDesktopUnavailable, vcard::kOperationDesktop, vcard::kStepDesktopMissing, std::move(detail)};
}

DesktopResult unreadable(std::string detail) {
    return {vcard::kMessageImportFailed, vcard::kOperationDesktop, vcard::kStepDesktopOpenFailed, std::move(detail)};
}

}  // namespace

// Holds the library handles, the bound function pointers and the registry; members are destroyed
// after the destructor body, so g_object_unref is still loaded when the registry is released.
struct DesktopAddressBook::Library {
    LibraryHandle glib, gobject, ebook;

    // GLib and GObject
    void (*g_object_unref)(void*) = nullptr;
    void (*g_error_free)(GError*) = nullptr;
    void (*g_free)(void*) = nullptr;
    void (*g_list_free_full)(GList*, GDestroyNotify) = nullptr;
    void (*g_slist_free_full)(GSList*, GDestroyNotify) = nullptr;
    // libedataserver (a dependency of libebook, found through its handle)
    void* (*e_source_registry_new_sync)(void*, GError**) = nullptr;
    GList* (*e_source_registry_list_enabled)(void*, const char*) = nullptr;
    void* (*e_source_registry_ref_source)(void*, const char*) = nullptr;
    const char* (*e_source_get_uid)(void*) = nullptr;
    const char* (*e_source_get_display_name)(void*) = nullptr;
    // libebook and libebook-contacts
    void* (*e_book_client_connect_sync)(void*, unsigned, void*, GError**) = nullptr;
    int (*e_book_client_get_contacts_sync)(void*, const char*, GSList**, void*, GError**) = nullptr;
    int (*e_book_client_add_contact_sync)(void*, void*, unsigned, char**, void*, GError**) = nullptr;
    char* (*e_vcard_to_string)(void*, int) = nullptr;
    void* (*e_contact_new_from_vcard)(const char*) = nullptr;

    void* registry = nullptr;

    // g_object_unref is checked because open can fail before binding, leaving registry null too.
    ~Library() {
        if (registry && g_object_unref) g_object_unref(registry);
    }

    // Frees the GError it takes; a null error gives an empty detail.
    std::string takeError(GError* error) const {
        if (!error) return {};
        std::string text = error->message ? error->message : "";
        g_error_free(error);
        return text;
    }

    // A client for one address book, released by the caller with g_object_unref.
    void* connect(const std::string& sourceUid, DesktopResult& result) const {
        // The reference from ref_source is dropped as soon as the client is connected or has
        // failed.
        void* source = e_source_registry_ref_source(registry, sourceUid.c_str());
        if (!source) {
            result = missing("no address book " + sourceUid);
            return nullptr;
        }
        GError* error = nullptr;
        void* client = e_book_client_connect_sync(source, kConnectWaitSeconds, nullptr, &error);
        g_object_unref(source);
        if (!client) result = unreadable(takeError(error));
        return client;
    }
};

namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

std::unique_ptr<DesktopAddressBook> DesktopAddressBook::open(DesktopResult& result) {
    auto library = std::make_unique<Library>();
    library->glib = LibraryHandle(::dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    library->gobject = LibraryHandle(::dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    // An empty ZENTORIX_LIBEBOOK counts as unset and falls back to the soname list.
    if (const char* named = std::getenv("ZENTORIX_LIBEBOOK"); named && *named) {
        library->ebook = LibraryHandle(::dlopen(named, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    } else {
        for (const char* name : kEbookNames) {
            library->ebook = LibraryHandle(::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
            if (library->ebook) break;
        }
    }
    // dlerror reports only the most recent failure, so with several missing libraries the detail
    // names the last one tried.
    if (!library->glib || !library->gobject || !library->ebook) {
        const char* why = ::dlerror();
        result = missing(why ? why : "libebook-1.2 is not installed");
        return nullptr;
    }
    Library& l = *library;
    void* g = l.glib.get();
    void* o = l.gobject.get();
    void* e = l.ebook.get();
    // The && chain stops at the first missing symbol; the remaining pointers stay null, which is
    // harmless because the object is discarded.
    const bool bound = bind(o, "g_object_unref", l.g_object_unref) && bind(g, "g_error_free", l.g_error_free) &&
                       bind(g, "g_free", l.g_free) && bind(g, "g_list_free_full", l.g_list_free_full) &&
                       bind(g, "g_slist_free_full", l.g_slist_free_full) &&
                       bind(e, "e_source_registry_new_sync", l.e_source_registry_new_sync) &&
                       bind(e, "e_source_registry_list_enabled", l.e_source_registry_list_enabled) &&
                       bind(e, "e_source_registry_ref_source", l.e_source_registry_ref_source) &&
                       bind(e, "e_source_get_uid", l.e_source_get_uid) &&
                       bind(e, "e_source_get_display_name", l.e_source_get_display_name) &&
                       bind(e, "e_book_client_connect_sync", l.e_book_client_connect_sync) &&
                       bind(e, "e_book_client_get_contacts_sync", l.e_book_client_get_contacts_sync) &&
                       bind(e, "e_book_client_add_contact_sync", l.e_book_client_add_contact_sync) &&
                       bind(e, "e_vcard_to_string", l.e_vcard_to_string) &&
                       bind(e, "e_contact_new_from_vcard", l.e_contact_new_from_vcard);
    if (!bound) {
        result = missing("libebook-1.2 lacks a function");
        return nullptr;
    }
    GError* error = nullptr;
    // Needs a session bus and the registry service; the GError detail goes into the result.
    l.registry = l.e_source_registry_new_sync(nullptr, &error);
    if (!l.registry) {
        // No session bus or no registry service: the address book is not there.
        result = missing(l.takeError(error));
        return nullptr;
    }
    // new rather than make_unique, because the constructor is private.
    std::unique_ptr<DesktopAddressBook> book(new DesktopAddressBook(std::move(library)));
    // A registry with no enabled address book counts as missing, so callers never get an empty
    // instance.
    if (book->addressBooks().empty()) {
        result = missing("no address book");
        return nullptr;
    }
    result = {};
    return book;
}

DesktopAddressBook::DesktopAddressBook(std::unique_ptr<Library> library) : library_(std::move(library)) {}

DesktopAddressBook::~DesktopAddressBook() = default;

std::vector<AddressBookSource> DesktopAddressBook::addressBooks() const {
    const Library& l = *library_;
    std::vector<AddressBookSource> sources;
    // The list owns one reference per source; g_list_free_full releases them after the strings are
    // copied.
    GList* list = l.e_source_registry_list_enabled(l.registry, kAddressBookExtension);
    for (GList* item = list; item; item = item->next) {
        const char* uid = l.e_source_get_uid(item->data);
        const char* name = l.e_source_get_display_name(item->data);
        // Sources without a UID are skipped; a missing display name becomes empty.
        if (uid) sources.push_back({uid, name ? name : ""});
    }
    l.g_list_free_full(list, l.g_object_unref);
    return sources;
}

DesktopResult DesktopAddressBook::readContacts(const std::string& sourceUid, vcard::ContactBook& book) const {
    const Library& l = *library_;
    DesktopResult result;
    void* client = l.connect(sourceUid, result);
    if (!client) return result;
    GSList* contacts = nullptr;
    GError* error = nullptr;
    const bool read = l.e_book_client_get_contacts_sync(client, kAllContacts, &contacts, nullptr, &error) != 0;
    // The client is released right after the query; the contact list keeps its own references
    // until freed.
    l.g_object_unref(client);
    if (!read) return unreadable(l.takeError(error));
    // Stops once the book is refused, but the whole list is still freed afterwards.
    for (GSList* item = contacts; item && book.read(); item = item->next) {
        char* text = l.e_vcard_to_string(item->data, kVcardFormat30);
        if (!text) continue;
        vcard::appendVcards(book, text);
        l.g_free(text);
    }
    l.g_slist_free_full(contacts, l.g_object_unref);
    return result;
}

DesktopResult DesktopAddressBook::readAllContacts(vcard::ContactBook& book) const {
    // Stops at the first book that fails; contacts appended from earlier books stay in the book,
    // and no address books at all means success.
    for (const AddressBookSource& source : addressBooks()) {
        DesktopResult result = readContacts(source.uid, book);
        if (!result.ok()) return result;
    }
    return {};
}

std::string DesktopAddressBook::addContact(const std::string& sourceUid, const std::string& vcardText,
                                           DesktopResult& result) const {
    const Library& l = *library_;
    result = {};
    void* client = l.connect(sourceUid, result);
    if (!client) return {};
    void* contact = l.e_contact_new_from_vcard(vcardText.c_str());
    char* uid = nullptr;
    GError* error = nullptr;
    // When the vCard does not parse, contact is null, nothing is added and the error stays null,
    // so the detail is empty.
    const bool added = contact && l.e_book_client_add_contact_sync(client, contact, 0, &uid, nullptr, &error) != 0;
    if (contact) l.g_object_unref(contact);
    l.g_object_unref(client);
    if (!added) {
        result = unreadable(l.takeError(error));
        return {};
    }
    // A successful add without a UID yields an empty string while the result stays ok.
    std::string text = uid ? uid : "";
    l.g_free(uid);
    return text;
}

}  // namespace zentorix::interchange::desktop_address_book
