/*
 * Loads and reads language modules. load checks the name, reads at most one byte past the size
 * limit from <directory>/<name>.lang and passes the bytes to parse, which decodes them strictly as
 * UTF-8 and runs ModuleParser; any failure gives no module and an error message. The command
 * accessors answer from the parsed texts and menu tree, splitting a command's text at its first
 * newline into prompt and tooltip.
 */
#include "zentorix/language/language_module.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "module_parser.h"

namespace zentorix::language {
namespace {

// Module names are plain file names: no path, nothing to escape.
bool isModuleName(const QString& name) {
    // A name of 1 to 64 ASCII letters, digits, '_' and '-' has no separators or dots, so it joins
    // to a single file name inside directory.
    if (name.isEmpty() || name.size() > 64) return false;
    for (const QChar c : name) {
        const bool ok =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return false;
    }
    return true;
}

// Returns nullopt so that callers can write return failWith(...); error may be null when the
// caller wants no reason.
std::optional<LanguageModule> failWith(QString* error, const QString& message) {
    if (error) *error = message;
    return std::nullopt;
}

}  // namespace

std::optional<LanguageModule> LanguageModule::load(const QString& name, const QString& directory, QString* error) {
    if (!isModuleName(name)) return failWith(error, QStringLiteral("not a module name: %1").arg(name));

    QFile file(QDir(directory).filePath(name + QLatin1String(kModuleFileSuffix)));
    if (!file.open(QIODevice::ReadOnly)) {
        return failWith(error, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    }
    // Read one byte past the limit so that a file growing meanwhile is still refused.
    const QByteArray bytes = file.read(kMaxModuleFileBytes + 1);
    if (bytes.size() > kMaxModuleFileBytes) {
        return failWith(error, QStringLiteral("%1: larger than a language module").arg(file.fileName()));
    }
    // The size is tested first, so an oversized file is reported as such even if reading also
    // failed.
    if (file.error() != QFileDevice::NoError) {
        return failWith(error, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    }
    QString reason;
    auto module = parse(bytes, &reason);
    // The parser's reason gets the file name in front here; parse alone gives it bare.
    if (!module) return failWith(error, QStringLiteral("%1: %2").arg(file.fileName(), reason));
    return module;
}

std::optional<LanguageModule> LanguageModule::parse(QByteArrayView bytes, QString* error) {
    // The same limit as load, for callers that pass bytes directly.
    if (bytes.size() > kMaxModuleFileBytes) return failWith(error, QStringLiteral("larger than a language module"));
    // The decoder is stateless and is checked after a single call, so any invalid sequence, or one
    // cut off at the end, fails the whole module.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString source = decoder.decode(bytes);
    if (decoder.hasError()) return failWith(error, QStringLiteral("not UTF-8 text"));
    return ModuleParser(source).run(error);
}

QString LanguageModule::commandCaption(CommandId id) const {
    // A menu item's text comes before a command statement's caption; the parser refuses an id
    // given as both, so only one of them can exist.
    if (const MenuNode* node = findMenuNode(menu_, MenuNode::Kind::Command, toInt(id))) return node->text;
    return extraCommandCaptions_.value(toInt(id));
}

QString LanguageModule::commandPrompt(CommandId id) const {
    const QString whole = text(toInt(id));
    const qsizetype newline = whole.indexOf(u'\n');
    // "Open a phonebook\nOpen" gives the prompt "Open a phonebook"; a text without a newline is
    // all prompt.
    return newline < 0 ? whole : whole.first(newline);
}

QString LanguageModule::commandTooltip(CommandId id) const {
    const QString whole = text(toInt(id));
    const qsizetype newline = whole.indexOf(u'\n');
    if (newline < 0) return {};
    // Only the first newline splits the text: "a\nb\nc" gives the tooltip "b\nc", which is then
    // cut to 80 characters.
    return whole.sliced(newline + 1).left(kMaxTooltipLength);
}

}  // namespace zentorix::language
