#include "zentorix/core/command_line.h"

namespace zentorix::core {

namespace {

QString unquoted(QString value) {
    if (value.startsWith(u'"')) value.remove(0, 1);
    if (value.endsWith(u'"')) value.chop(1);
    return value;
}

// 'I', 'O' or 0 for a switch letter directly after a dash.
QChar switchLetter(const QString& argument) {
    if (argument.size() < 2 || argument[0] != u'-') return {};
    QChar letter = argument[1].toUpper();
    return (letter == u'I' || letter == u'O') ? letter : QChar();
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.help = true;
            return result;
        }
        if (argument == QLatin1String("--version")) {
            result.version = true;
            return result;
        }
    }
    QString input;
    QString output;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QChar letter = switchLetter(argument);
        if (letter.isNull()) continue;
        QString value;
        if (argument.size() > 4) {
            value = unquoted(argument.mid(2));
        } else if (argument.size() == 2 && i + 1 < arguments.size()) {
            value = unquoted(arguments[++i]);  // "-I book.csv"
        } else if (argument.size() == 2) {
            result.usageError = QStringLiteral("option -%1 needs a file name").arg(letter);
            return result;
        } else {
            continue;  // "-Iab" and the like are too short to be a switch
        }
        (letter == u'I' ? input : output) = value;
        if (!input.isEmpty() && !output.isEmpty()) {
            result.batch = true;
            result.batchInput = input;
            result.batchOutput = output;
            return result;
        }
    }
    // Half a conversion must not fall back to opening a window on something else.
    if (!input.isEmpty() || !output.isEmpty()) {
        result.usageError = input.isEmpty() ? QStringLiteral("-O needs -I <CSV file> as well")
                                            : QStringLiteral("-I needs -O <phonebook file> as well");
        return result;
    }
    if (arguments.isEmpty()) return result;
    QString path = arguments.join(u' ');
    // A leading dash marks a flag and is dropped; a leading slash is the
    // root of an absolute path here, not a flag.
    if (path.startsWith(u'-')) path.remove(0, 1);
    result.fileToOpen = unquoted(path);
    return result;
}

QString commandLineUsage(const QString& program) {
    return QStringLiteral(
               "Usage: %1 [PHONEBOOK]\n"
               "       %1 -I CSV-FILE -O PHONEBOOK\n"
               "Edit a fax phonebook in a window, or add the entries of a phonebook CSV file\n"
               "to a phonebook without a window.\n"
               "\n"
               "  -I CSV-FILE    the phonebook CSV file to read\n"
               "  -O PHONEBOOK   the phonebook (.kdt2) to add to; made when missing\n"
               "  -h, --help     show this help and exit\n"
               "      --version  show the version and exit\n")
        .arg(program);
}

}  // namespace zentorix::core
