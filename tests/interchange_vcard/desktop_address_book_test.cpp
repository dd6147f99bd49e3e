// The desktop address book: the missing-address-book message without the
// library or its services, and, on a private session bus started by
// run_in_eds_session.sh, contacts added through the library and imported.
#include "zentorix/interchange/desktop_address_book/desktop_address_book.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "../interchange_csv/csv_test_support.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/contact_import.h"

using namespace zentorix;
using namespace zentorix::interchange::desktop_address_book;
using namespace zentorix::interchange::vcard;

namespace {

// Reports whether the address book library can be loaded by this name. RTLD_NODELETE keeps it
// mapped after dlclose, so later loads in the same process find it already there.
bool libraryInstalled() {
    void* handle = ::dlopen("libebook-1.2.so.21", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The checks shared by both ways the address book can be missing. Each must give the same message,
// operation and step, and a detail text that is not empty.
void expectMissing(const DesktopResult& result) {
    EXPECT_EQ(result.messageId, kMessageDesktopUnavailable);
    EXPECT_EQ(result.contextOperation, kOperationDesktop);
    EXPECT_EQ(result.contextStep, kStepDesktopMissing);
    EXPECT_FALSE(result.detail.empty());
}

TEST(DesktopAddressBook, WithoutTheLibraryTheAddressBookIsMissing) {
    ::setenv("ZENTORIX_LIBEBOOK", "libzentorix-no-such-ebook.so.0", 1);
    DesktopResult result;
    // The variable is removed right after open, so later tests in the process see no override.
    EXPECT_EQ(DesktopAddressBook::open(result), nullptr);
    ::unsetenv("ZENTORIX_LIBEBOOK");
    expectMissing(result);
}

TEST(DesktopAddressBook, WithoutItsServicesTheAddressBookIsMissing) {
    if (!libraryInstalled()) GTEST_SKIP() << "libebook-1.2 is not installed";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentorix-no-bus", 1);
    DesktopResult result;
    EXPECT_EQ(DesktopAddressBook::open(result), nullptr);
    expectMissing(result);
}

// Runs only on the private bus of run_in_eds_session.sh.
class DesktopAddressBookSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment variable is checked first, so a run outside the session script skips
        // without touching the library.
        if (!std::getenv("ZENTORIX_EDS_SESSION")) GTEST_SKIP() << "needs run_in_eds_session.sh";
        if (!libraryInstalled()) GTEST_SKIP() << "libebook-1.2 is not installed";
        ASSERT_TRUE(store.loaded) << store.library.error().toStdString();
        ASSERT_EQ(store.api().TL_createDataBase(store.path("book.kdt2").c_str()), 0);
    }

    csv_testing::StoreFixture store;
};

TEST_F(DesktopAddressBookSession, ContactsAddedThroughTheLibraryAreImported) {
    DesktopResult result;
    std::unique_ptr<DesktopAddressBook> desktop = DesktopAddressBook::open(result);
    ASSERT_NE(desktop, nullptr) << result.detail;
    std::vector<AddressBookSource> sources = desktop->addressBooks();
    ASSERT_FALSE(sources.empty());
    // A reference into sources, which stays valid for the test because sources is not changed
    // after this.
    const std::string& source = sources.front().uid;

    // Alice has a work fax and a home fax, so importing her should give two entries. The returned
    // UID is used below to make the list point at her.
    const std::string alice = desktop->addContact(source,
                                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alice Fax\r\nN:Fax;Alice\r\n"
                                                  "TEL;TYPE=WORK,FAX:03-1111-2222\r\nTEL;TYPE=HOME,FAX:03-3333-4444\r\n"
                                                  "X-PHONETIC-LAST-NAME:ｱﾘｽ\r\nEND:VCARD\r\n",
                                                  result);
    ASSERT_FALSE(alice.empty()) << result.detail;
    ASSERT_FALSE(
        desktop
            ->addContact(source, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Voice\r\nTEL;TYPE=WORK,VOICE:1\r\nEND:VCARD\r\n",
                         result)
            .empty())
        << result.detail;
    // A distribution list holding Alice, in the form the address book writes.
    ASSERT_FALSE(desktop
                     ->addContact(source,
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Team\r\nX-EVOLUTION-LIST:TRUE\r\n"
                                  "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=" +
                                      alice + ";X-EVOLUTION-DEST-EMAIL-NUM=0:Alice <a@example.com>\r\nEND:VCARD\r\n",
                                  result)
                     .empty())
        << result.detail;

    ContactBook book;
    // All contacts come from the desktop address book. The result is reused, and its ok and detail
    // report the read.
    result = desktop->readAllContacts(book);
    ASSERT_TRUE(result.ok()) << result.detail;
    ASSERT_TRUE(book.read());
    ASSERT_EQ(book.contacts.size(), 3u);
    std::vector<std::size_t> lists;
    for (std::size_t i = 0; i < book.contacts.size(); ++i) {
        if (book.contacts[i].isList) lists.push_back(i);
    }
    ASSERT_EQ(lists.size(), 1u);

    std::vector<std::uint16_t> added;
    ContactImportOptions options;
    options.operation = kOperationDesktop;
    options.entryAdded = [&](std::uint16_t id) { added.push_back(id); };
    // Only the list is picked, and it reaches Alice, whose two fax numbers give two entries. The
    // work fax comes first.
    ContactImportResult imported = importContacts(store.api(), book, lists, options);
    EXPECT_EQ(imported.written, 2u);
    EXPECT_EQ(imported.listsVisited, 1u);
    ASSERT_EQ(added.size(), 2u);
    KojinRecord record{};
    ASSERT_EQ(store.api().TL_readKojin(&record, added[0]), 0);
    EXPECT_STREQ(record.name, "Alice Fax");
    EXPECT_STREQ(record.faxNumber, "03-1111-2222");

    // Everything: Bob has no fax number, so the notice is due.
    imported = importContacts(store.api(), book, allContacts(book), options);
    EXPECT_EQ(imported.written, 0u);
    EXPECT_EQ(imported.duplicates, 2u);
    EXPECT_EQ(imported.noticeId, kMessageSomeWithoutFax);
}

}  // namespace
