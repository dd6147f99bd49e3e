#include "zentorix/core/left_working_copies.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "zentorix/test_support/ended_process.h"
#include "zentorix/test_support/scripted_prompt.h"

namespace {

using zentorix::core::PromptAnswer;

using zentorix::test_support::endedProcessId;

class LeftWorkingCopies : public ::testing::Test {
protected:
    QTemporaryDir folder;
    zentorix::testing::ScriptedPrompt prompt;
    zentorix::TextLookup texts = [](int id) {
        using zentorix::StringId;
        if (id == zentorix::toInt(StringId::LeftWorkingCopyLine)) return QStringLiteral("%1 @ %2");
        if (id == zentorix::toInt(StringId::RecoverLeftChangesQuestion)) return QStringLiteral("%2: Recover?\n%1");
        if (id == zentorix::toInt(StringId::AppTitle)) return QStringLiteral("Dialvane Utility");
        return QStringLiteral("Remove?\n%1");
    };
    QStringList recovered;
    bool recoverWorks = true;

    // An empty phonebook in the newest format, as the store writes one.
    static QByteArray emptyPhonebook() {
        QByteArray image(160112, '\0');
        image.replace(0, 8, "TVPL0400");
        image[12] = static_cast<char>(9999 & 0xFF);
        image[13] = static_cast<char>(9999 >> 8);
        image[14] = static_cast<char>(5000 & 0xFF);
        image[15] = static_cast<char>(5000 >> 8);
        image[32] = 5;
        return image;
    }

    // A working copy as the store names it: maker's pid, unique part, phonebook
    // path with '/' as '+'; minutesAgo orders the copies by their dates. A
    // whole phonebook unless cut off.
    QString makeCopy(long pid, const QString& encodedPhonebook, int minutesAgo, bool cutOff = false) {
        const QString path = folder.filePath(QStringLiteral("tel%1-Ab12Cd-%2.tmp").arg(pid).arg(encodedPhonebook));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray whole = emptyPhonebook();
        file.write(cutOff ? whole.left(131072) : whole);
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
        return path;
    }
    zentorix::core::LeftCopiesOutcome offer() {
        return zentorix::core::offerLeftWorkingCopies(folder.path(), prompt, texts, [this](const QString& copy) {
            recovered << copy;
            return recoverWorks;
        });
    }
};

TEST_F(LeftWorkingCopies, TheNewestIsOfferedForRecoveryTheOlderOnesForRemoval) {
    const QString older = makeCopy(endedProcessId(), QStringLiteral("+home+user+old.kdt2"), 60);
    const QString newest = makeCopy(endedProcessId(), QStringLiteral("+home+user+office%20book.kdt2"), 5);
    const QString live = makeCopy(::getpid(), QStringLiteral("+home+user+mine.kdt2"), 1);

    // Cancel: both kept for the next start, nothing more asked.
    prompt.answers.enqueue(PromptAnswer::Cancel);
    zentorix::core::LeftCopiesOutcome outcome = offer();
    EXPECT_FALSE(outcome.recovered);
    ASSERT_EQ(prompt.shown.size(), 1);
    // The question names the program by its title.
    EXPECT_TRUE(
        prompt.shown[0].startsWith(QStringLiteral("Dialvane Utility: Recover?\n/home/user/office book.kdt2 @ ")))
        << prompt.shown[0].toStdString();
    EXPECT_TRUE(recovered.isEmpty());

    // Yes, but the copy cannot be opened: it stays; the older one is kept on No.
    recoverWorks = false;
    prompt.answers.enqueue(PromptAnswer::Yes);
    prompt.answers.enqueue(PromptAnswer::No);
    outcome = offer();
    EXPECT_FALSE(outcome.recovered);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(recovered, QStringList{newest});
    ASSERT_EQ(prompt.shown.size(), 3);
    EXPECT_TRUE(prompt.shown[2].startsWith(QStringLiteral("Remove?\n/home/user/old.kdt2 @ ")));
    EXPECT_FALSE(prompt.shown[2].contains(QStringLiteral("mine.kdt2")));
    EXPECT_TRUE(QFile::exists(newest));
    EXPECT_TRUE(QFile::exists(older));

    // Yes: opened, then removed; the older one removed on Yes.
    recoverWorks = true;
    prompt.answers.enqueue(PromptAnswer::Yes);
    prompt.answers.enqueue(PromptAnswer::Yes);
    outcome = offer();
    EXPECT_TRUE(outcome.recovered);
    EXPECT_EQ(outcome.removed, 2);
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(live));  // its editor still runs

    // Nothing left: no question at all.
    prompt.shown.clear();
    outcome = offer();
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(LeftWorkingCopies, AnUnnamedPhonebookIsNamedAsTheWindowNamesIt) {
    // An unnamed phonebook is a temporary file in the same folder.
    QString encoded = folder.filePath(QStringLiteral("telAb12Cd.tmp"));
    encoded.replace(QLatin1Char('/'), QLatin1Char('+'));
    makeCopy(endedProcessId(), encoded, 5);
    texts = [](int id) {
        using zentorix::StringId;
        if (id == zentorix::toInt(StringId::LeftWorkingCopyLine)) return QStringLiteral("%1 @ %2");
        if (id == zentorix::toInt(StringId::UntitledDocument)) return QStringLiteral("Untitled");
        if (id == zentorix::toInt(StringId::AppTitle)) return QStringLiteral("Dialvane Utility");
        return QStringLiteral("%2: Recover?\n%1");
    };
    prompt.answers.enqueue(PromptAnswer::Cancel);
    offer();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Dialvane Utility: Recover?\nUntitled @ ")))
        << prompt.shown[0].toStdString();
}

// A copy that is not a whole phonebook is never offered as changes, however
// new: only its removal is offered, and the newest whole one after it.
TEST_F(LeftWorkingCopies, ADamagedCopyIsOfferedOnlyForRemoval) {
    const QString whole = makeCopy(endedProcessId(), QStringLiteral("+home+user+book.kdt2"), 30);
    const QString cutOff = makeCopy(endedProcessId(), QStringLiteral("+home+user+cut.kdt2"), 1, true);
    texts = [](int id) {
        using zentorix::StringId;
        if (id == zentorix::toInt(StringId::LeftWorkingCopyLine)) return QStringLiteral("%1 @ %2");
        if (id == zentorix::toInt(StringId::DamagedWorkingCopiesQuestion)) return QStringLiteral("Damaged?\n%1");
        if (id == zentorix::toInt(StringId::RecoverLeftChangesQuestion)) return QStringLiteral("Recover?\n%1");
        return QStringLiteral("Remove?\n%1");
    };
    prompt.answers.enqueue(PromptAnswer::No);
    prompt.answers.enqueue(PromptAnswer::Cancel);
    zentorix::core::LeftCopiesOutcome outcome = offer();
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Damaged?\n/home/user/cut.kdt2 @ ")))
        << prompt.shown[0].toStdString();
    EXPECT_TRUE(prompt.shown[1].startsWith(QStringLiteral("Recover?\n/home/user/book.kdt2 @ ")))
        << prompt.shown[1].toStdString();
    EXPECT_TRUE(QFile::exists(cutOff)) << "kept on No";

    prompt.shown.clear();
    prompt.answers.enqueue(PromptAnswer::Yes);
    prompt.answers.enqueue(PromptAnswer::Cancel);
    outcome = offer();
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_FALSE(QFile::exists(cutOff));
    EXPECT_TRUE(QFile::exists(whole));
    EXPECT_TRUE(recovered.isEmpty());
}

TEST_F(LeftWorkingCopies, NoDiscardsTheNewestWithoutOpeningIt) {
    const QString only = makeCopy(endedProcessId(), QStringLiteral("+home+user+book.kdt2"), 5);
    prompt.answers.enqueue(PromptAnswer::No);
    zentorix::core::LeftCopiesOutcome outcome = offer();
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_TRUE(recovered.isEmpty());
    EXPECT_FALSE(QFile::exists(only));
    EXPECT_EQ(prompt.shown.size(), 1);  // no older copies: no second question
}

}  // namespace
