#include "zentorix/core/command_line.h"

#include <gtest/gtest.h>

using zentorix::core::parseCommandLine;

TEST(CommandLine, BatchSwitchesInAnyFormOrderAndCase) {
    struct Case {
        QStringList arguments;
        QString input;
        QString output;
    } cases[] = {
        {{"-Ibook.csv", "-Obook.kdt2"}, "book.csv", "book.kdt2"},
        {{"-obook.kdt2", "-ibook.csv"}, "book.csv", "book.kdt2"},
        {{"-I\"my book.csv\"", "-O\"out.kdt2\""}, "my book.csv", "out.kdt2"},
        {{"-I", "book.csv", "-O", "/tmp/out book.kdt2"}, "book.csv", "/tmp/out book.kdt2"},
        {{"-O", "out.kdt2", "-Iin.csv"}, "in.csv", "out.kdt2"},
    };
    for (const auto& c : cases) {
        auto line = parseCommandLine(c.arguments);
        EXPECT_TRUE(line.batch) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.batchInput, c.input);
        EXPECT_EQ(line.batchOutput, c.output);
        EXPECT_TRUE(line.fileToOpen.isEmpty());
    }
}

TEST(CommandLine, EverythingElseIsOnePathToOpen) {
    struct Case {
        QStringList arguments;
        QString path;
    } cases[] = {
        {{}, ""},
        {{"/home/a/my book.kdt2"}, "/home/a/my book.kdt2"},
        {{"/home/a/my", "book.kdt2"}, "/home/a/my book.kdt2"},  // unquoted path with a space
        {{"\"/home/a/my book.kdt2\""}, "/home/a/my book.kdt2"},
        {{"-Ibook.csv"}, "Ibook.csv"},               // -I without -O is no batch
        {{"-Iab", "-Oxyz.kdt2"}, "Iab -Oxyz.kdt2"},  // a four-character switch is ignored
    };
    for (const auto& c : cases) {
        auto line = parseCommandLine(c.arguments);
        EXPECT_FALSE(line.batch) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.fileToOpen, c.path) << c.arguments.join(' ').toStdString();
    }
}
