/*
 * Tests EntryListController's delete, undo, redo, cut, copy and paste over a real phonebook file
 * made with the store library. SetUp writes four individuals, with bravo and delta in favourites
 * list 2. It then loads the file into a PhonebookDocument and builds the controller over that
 * document and an EntryListModel. ListHost passes the document's refill and history-clearing calls
 * back to the controller. Each test checks the model's ids, the document's pending deletions and
 * the records in the store.
 */
#include "zentorix/list/entry_list_controller.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::list;

namespace {

// Writer version given to the store when the file is closed and to the document.
constexpr uint16_t kVersion = 0x5100;

// A DocumentHost with no window: only refillList() and undoHistoryCleared() do anything, and both
// forward to the controller once it is set. The null checks matter because the document is built
// before the controller exists.
class ListHost : public core::DocumentHost {
public:
    void clearList() override {}
    void refillList() override {
        if (controller) controller->refill();
    }
    void setWindowTitle(const QString&) override {}
    void addRecentFile(const QString&) override {}
    void oldFormatChanged(bool) override {}
    std::vector<uint16_t> listedIds() const override { return {}; }
    void undoHistoryCleared() override {
        if (controller) controller->clearHistory();
    }
    EntryListController* controller = nullptr;
};

class ListController : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        ASSERT_TRUE(library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)}));
        // TMPDIR, set just above, points the store's temporary path into the test's own directory,
        // and TL_getTempPathAndName reports that path into this 260-byte buffer.
        char temporary[260] = {};
        ASSERT_EQ(api().TL_getTempPathAndName(temporary), 0);
        book = dir.filePath("book.kdt2");
        ASSERT_EQ(api().TL_createDataBase(QFile::encodeName(book).constData()), 0);
        for (const char* name : {"alpha", "bravo", "charlie", "delta"}) {
            KojinRecord record{};
            std::strcpy(record.name, name);
            std::strcpy(record.reading, name);
            // bravo (id 2) and delta (id 4) go into favourites list 2, the list the favourites
            // test filters on.
            record.favourite = std::strcmp(name, "bravo") == 0 || std::strcmp(name, "delta") == 0 ? 2 : 0;
            uint16_t id = 0;
            // The store assigns the ids; the first test expects 1 to 4 in writing order.
            ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        }
        ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);

        // The document's id-to-text function just prints the number.
        document = std::make_unique<core::PhonebookDocument>(
            api(), prompt, host, [](int id) { return QString::number(id); }, kVersion, QFile::decodeName(temporary));
        controller = std::make_unique<EntryListController>(api(), *document, model);
        // Set before load(), so that any refill the document asks for from then on reaches the
        // controller.
        host.controller = controller.get();
        // The model shows one column, 2, titled Name.
        model.setColumns({2}, {"Name"});
        document->setStartupPath(book);
        ASSERT_TRUE(document->load());
    }
    void TearDown() override {
        // Closes the store's database at the end of each test; the arguments match no call made in
        // SetUp.
        api().TL_closeDataBase(1, kVersion);
        ::unsetenv("TMPDIR");
    }
    const core::StoreApi& api() { return library.api(); }
    int rowOf(uint16_t id) { return model.rowOfId(id); }
    uint16_t individualsInFile() {
        uint16_t count = 0;
        uint16_t groups = 0;
        // Returns 0xFFFF when the file cannot be opened, a value no expected count equals.
        if (api().TL_seqOpen(QFile::encodeName(book).constData(), &count, &groups) != 0) return 0xFFFF;
        api().TL_seqClose(0);
        return count;
    }

    QTemporaryDir dir;
    core::StoreLibrary library;
    zentorix::testing::ScriptedPrompt prompt;
    ListHost host;
    QString book;
    EntryListModel model;
    std::unique_ptr<core::PhonebookDocument> document;
    std::unique_ptr<EntryListController> controller;
};

TEST_F(ListController, DeleteUndoRedoAndANewDeleteAfterUndo) {
    ASSERT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3, 4}));
    // Deleting the last row leaves the row before it selected.
    EXPECT_EQ(controller->deleteRows({3}), 2);
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(controller->lastOperation(), LastOperation::Delete);
    EXPECT_TRUE(document->isDeletionPending(4));

    controller->undo();
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(document->isDeletionPending(4));
    controller->redo();
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3}));
    // Undoes the redone delete again, leaving one step to redo.
    controller->undo();

    // A new delete after the undo drops the undone action.
    EXPECT_EQ(controller->deleteRows({0, 1}), 0);
    // Rows 0 and 1 are ids 1 and 2; afterwards row 0, now id 3, is selected.
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{3, 4}));
    EXPECT_FALSE(controller->canRedo());
    controller->undo();
    // The first delete was dropped with the redo branch, so only this delete was undoable.
    EXPECT_FALSE(controller->canUndo());
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(document->isDeletionPending(4));  // the dropped delete never reaches the store
}

TEST_F(ListController, DeletingEveryRowLeavesNothingSelectedAndSaveDeletesInTheStore) {
    // With no rows left, the return is -1 and nothing is selected.
    EXPECT_EQ(controller->deleteRows({0, 1, 2, 3}), -1);
    EXPECT_EQ(model.rowCount(), 0);
    controller->undo();
    // Deletes row 1, which is bravo, id 2.
    controller->deleteRows({1});
    ASSERT_TRUE(document->save());
    EXPECT_FALSE(controller->canUndo());  // saving clears the history
    ASSERT_TRUE(document->closeMainWindow());
    // The window is closed before counting, so the count comes from the file as saved: 4 − 1 = 3.
    EXPECT_EQ(individualsInFile(), 3);
}

TEST_F(ListController, CutAndPasteInAllEntriesBringsTheEntryBack) {
    // Cutting row 1 (id 2) returns 1, the row selected afterwards, which now holds id 3.
    EXPECT_EQ(controller->cutRow(1), 1);
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 3, 4}));
    EXPECT_EQ(controller->clipboard(), ClipboardKind::Cut);
    EXPECT_TRUE(controller->canPaste());
    controller->paste();
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{1, 2, 3, 4}));
    // A paste after a cut leaves nothing to undo: the two cancel out.
    EXPECT_FALSE(controller->canUndo());
    EXPECT_EQ(controller->lastOperation(), LastOperation::Paste);
    EXPECT_FALSE(document->isDeletionPending(2));
}

TEST_F(ListController, ACopiedEntryPastedInAllEntriesGoesToTheEntrySheet) {
    controller->copy(3);
    EXPECT_EQ(controller->clipboardEntry(), 3);
    EXPECT_EQ(controller->lastOperation(), LastOperation::Copy);
    EXPECT_TRUE(controller->canPaste());
    EXPECT_TRUE(controller->pastesAsNewEntry());
    // The window opens the sheet; the controller itself adds nothing.
    controller->paste();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(controller->lastOperation(), LastOperation::Copy);

    // A copied group waits for the group sheet; search results paste nothing.
    controller->copy(16385);
    EXPECT_FALSE(controller->pastesAsNewEntry());
    EXPECT_FALSE(controller->canPaste());
    controller->copy(3);
    controller->setSearchResults({3});
    controller->changeFilter({FilterKind::SearchResults, 0});
    EXPECT_FALSE(controller->pastesAsNewEntry());
    EXPECT_FALSE(controller->canPaste());
}

TEST_F(ListController, FavouritesFilterDeleteMovesEntriesOutOfTheListAndUndoMovesThemBack) {
    controller->changeFilter({FilterKind::Favourites, 2});
    ASSERT_EQ(model.ids(), (std::vector<uint16_t>{2, 4}));
    // Row 0 is id 2 (bravo).
    controller->deleteRows({0});
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{4}));
    KojinRecord record{};
    ASSERT_EQ(api().TL_readKojin(&record, 2), 0);
    // Removing an entry from a favourites list writes favourite 0 to the store at once, rather
    // than marking a deletion as pending.
    EXPECT_EQ(record.favourite, 0);
    EXPECT_FALSE(document->isDeletionPending(2));  // still in the phonebook
    controller->undo();
    ASSERT_EQ(api().TL_readKojin(&record, 2), 0);
    EXPECT_EQ(record.favourite, 2);
    EXPECT_EQ(model.ids(), (std::vector<uint16_t>{2, 4}));

    // A copy from all entries pastes into the favourites list shown.
    controller->changeFilter({});
    controller->copy(1);
    controller->changeFilter({FilterKind::Favourites, 2});
    ASSERT_TRUE(controller->canPaste());
    controller->paste();
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_EQ(api().TL_readKojin(&record, 1), 0);
    // The paste writes list number 2 into entry 1's record, and the list now shows 3 rows.
    EXPECT_EQ(record.favourite, 2);
}

TEST_F(ListController, SearchResultRemovalTouchesOnlyTheResults) {
    controller->setSearchResults({3, 1});
    controller->changeFilter({FilterKind::SearchResults, 0});
    ASSERT_EQ(model.ids(), (std::vector<uint16_t>{1, 3}));  // sorted by name
    controller->deleteRows({0});
    // Only id 1 leaves the results; the entry stays in the phonebook.
    EXPECT_EQ(controller->searchResults(), (std::vector<uint16_t>{3}));
    EXPECT_FALSE(document->isDeletionPending(1));
    controller->undo();
    EXPECT_EQ(model.rowCount(), 2);
    // Undo puts id 1 back into the results.
    EXPECT_EQ(controller->searchResults().size(), 2u);
}

TEST_F(ListController, OldFormatIgnoresDeleteAndCopy) {
    QString old = dir.filePath("old.kdt");
    // The book, copied under a .kdt name, loads as old format.
    ASSERT_TRUE(QFile::copy(book, old));
    ASSERT_TRUE(document->closeMainWindow());
    document->setStartupPath(old);
    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->isOldFormat());
    // Returns -1 with all four rows kept, so nothing was deleted.
    EXPECT_EQ(controller->deleteRows({0}), -1);
    EXPECT_EQ(model.rowCount(), 4);
    controller->copy(1);
    // 0 means nothing was copied.
    EXPECT_EQ(controller->clipboardEntry(), 0);
}

}  // namespace
