/*
 * Checks how parseCommandLine sorts an argument list into a batch conversion, one path to open, a
 * help or version request, or a usage error. Each test runs a table of argument lists through it
 * and reads the fields of the returned line: batch with batchInput and batchOutput, fileToOpen,
 * help, version and usageError. The rows show that switches may be attached or separate, quoted,
 * in either order and in either case. Help and version beat everything else, and anything not
 * taken as a switch is joined back into one path.
 */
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
        // The joined arguments go into the failure message so a failing row can be told apart.
        EXPECT_TRUE(line.batch) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.batchInput, c.input);
        EXPECT_EQ(line.batchOutput, c.output);
        // A complete -I/-O pair leaves nothing to open; batch mode and a file to open never come
        // together.
        EXPECT_TRUE(line.fileToOpen.isEmpty());
    }
}

// Anything other than a full pair or a help or version switch is joined with single spaces and has
// one pair of surrounding quotes removed. In the -Iab row the expected value has also lost its
// leading dash.
TEST(CommandLine, EverythingElseIsOnePathToOpen) {
    struct Case {
        QStringList arguments;
        QString path;
    } cases[] = {
        {{}, ""},
        {{"/home/a/my book.kdt2"}, "/home/a/my book.kdt2"},
        {{"/home/a/my", "book.kdt2"}, "/home/a/my book.kdt2"},  // unquoted path with a space
        {{"\"/home/a/my book.kdt2\""}, "/home/a/my book.kdt2"},
        {{"-Iab", "xyz.kdt2"}, "Iab xyz.kdt2"},  // a four-character switch is no switch
        {{"/home/a/-h.kdt2"}, "/home/a/-h.kdt2"},
    };
    for (const auto& c : cases) {
        auto line = parseCommandLine(c.arguments);
        EXPECT_FALSE(line.batch) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.fileToOpen, c.path) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    struct Case {
        QStringList arguments;
        bool help;
        bool version;
    } cases[] = {
        {{"--help"}, true, false},
        {{"-h"}, true, false},
        {{"book.kdt2", "--help"}, true, false},
        {{"-I", "a.csv", "-h"}, true, false},  // half a conversion, yet help was asked for
        {{"--version"}, false, true},
        {{"-Ia.csv", "-Ob.kdt2", "--version"}, false, true},
        {{"--helpful.kdt2"}, false, false},
    };
    for (const auto& c : cases) {
        auto line = parseCommandLine(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        // Help or version also turns batch mode off, even when both -I and -O are given.
        EXPECT_FALSE(line.batch);
        if (c.help || c.version) {
            EXPECT_TRUE(line.fileToOpen.isEmpty());
        }
    }
}

// Any list with only one of -I and -O, or with a switch that has no value, gives a non-empty
// usageError, no batch and no file. The -Iab with -Oxyz.kdt2 row counts as half a conversion too.
TEST(CommandLine, HalfAConversionIsAUsageError) {
    const QStringList cases[] = {
        {"-Ibook.csv"}, {"-I", "book.csv"}, {"-O", "out.kdt2"}, {"-Iab", "-Oxyz.kdt2"}, {"-I"}, {"-Ibook.csv", "-O"},
    };
    for (const auto& arguments : cases) {
        auto line = parseCommandLine(arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_FALSE(line.usageError.isEmpty());
        EXPECT_FALSE(line.batch);
        EXPECT_TRUE(line.fileToOpen.isEmpty());
    }
    EXPECT_TRUE(parseCommandLine({"-Ia.csv", "-Ob.kdt2"}).usageError.isEmpty());
    EXPECT_TRUE(parseCommandLine({"book.kdt2"}).usageError.isEmpty());
    // The usage text must contain the synopsis of the batch form.
    EXPECT_TRUE(zentorix::core::commandLineUsage("zentorix").contains("-I CSV-FILE -O PHONEBOOK"));
}
