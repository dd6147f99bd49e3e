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
    if (arguments.isEmpty()) return result;
    QString path = arguments.join(u' ');
    // A leading dash marks a flag and is dropped; a leading slash is the
    // root of an absolute path here, not a flag.
    if (path.startsWith(u'-')) path.remove(0, 1);
    result.fileToOpen = unquoted(path);
    return result;
}

}  // namespace zentorix::core
