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

    // A working copy as the store names it: maker's pid, unique part, phonebook
    // path with '/' as '+'; minutesAgo orders the copies by their dates.
    QString makeCopy(long pid, const QString& encodedPhonebook, int minutesAgo) {
        const QString path = folder.filePath(QStringLiteral("tel%1-Ab12Cd-%2.tmp").arg(pid).arg(encodedPhonebook));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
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
