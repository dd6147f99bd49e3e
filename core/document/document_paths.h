#pragma once

// Path helpers of the document's files.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zentorix::core {

inline QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

inline QString extensionOf(const QString& path) {
    QString name = QFileInfo(path).fileName();
    qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// "Name (pattern)" for a file dialog; a name that holds its pattern already
// is taken as it is.
inline QString filter(const QString& name, const QString& pattern) {
    if (name.contains(QStringLiteral("(%1)").arg(pattern))) return name;
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? pattern : name, pattern);
}

}  // namespace zentorix::core
