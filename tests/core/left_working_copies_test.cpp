#include "zentorix/core/left_working_copies.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "zentorix/test_support/scripted_prompt.h"

namespace {

using zentorix::core::PromptAnswer;

// A process id that no longer runs: a child that ended at once.
long endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class LeftWorkingCopies : public ::testing::Test {
protected:
    QTemporaryDir folder;
    zentorix::testing::ScriptedPrompt prompt;
    zentorix::TextLookup texts = [](int id) {
        return id == zentorix::toInt(zentorix::StringId::LeftWorkingCopyLine) ? QStringLiteral("%1 @ %2")
                                                                              : QStringLiteral("Remove?\n%1");
    };

    // A working copy as the store names it: maker's pid, unique part, phonebook path with '/' as '+'.
    QString makeCopy(long pid, const QString& encodedPhonebook) {
        const QString path = folder.filePath(QStringLiteral("tel%1-Ab12Cd-%2.tmp").arg(pid).arg(encodedPhonebook));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
};

TEST_F(LeftWorkingCopies, OnlyCopiesOfEndedEditorsAreOfferedAndRemovedOnYes) {
    const QString left = makeCopy(endedProcessId(), QStringLiteral("+home+user+office%20book.kdt2"));
    const QString live = makeCopy(::getpid(), QStringLiteral("+home+user+mine.kdt2"));

    prompt.answers.enqueue(PromptAnswer::No);
    EXPECT_EQ(zentorix::core::offerToRemoveLeftWorkingCopies(folder.path(), prompt, texts), 0);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Remove?\n/home/user/office book.kdt2 @ ")))
        << prompt.shown[0].toStdString();
    EXPECT_FALSE(prompt.shown[0].contains(QStringLiteral("mine.kdt2")));
    EXPECT_TRUE(QFile::exists(left));

    prompt.answers.enqueue(PromptAnswer::Yes);
    EXPECT_EQ(zentorix::core::offerToRemoveLeftWorkingCopies(folder.path(), prompt, texts), 1);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(live));  // its editor still runs

    // Nothing left: no question at all.
    prompt.shown.clear();
    EXPECT_EQ(zentorix::core::offerToRemoveLeftWorkingCopies(folder.path(), prompt, texts), 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

}  // namespace
