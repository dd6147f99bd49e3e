// The editor: a phonebook path opens the window, -I <csv> -O <phonebook> runs
// the unattended conversion without a display, --help and --version answer
// on standard output. The window lives in a module loaded only when it is
// wanted, so the command line starts with Qt Core alone.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "zentorix/cli/batch_conversion.h"
#include "zentorix/core/command_line.h"
#include "zentorix/core/version_word.h"
#include "zentorix/gui/window_entry.h"
#include "zentorix/platform/memory_reuse.h"

using namespace zentorix;

namespace {

// Beside the program in a build tree, ../lib/zentorix/ when installed.
QStringList windowModuleCandidates(const QString& programDirectory) {
    QDir dir(programDirectory);
    const QString name = QString::fromLatin1(kZentorixWindowModuleName);
    return {dir.filePath(name), QDir::cleanPath(dir.filePath(QStringLiteral("../lib/zentorix/") + name))};
}

QString programDirectory(const char* argv0) {
    // QCoreApplication is not made yet (the window makes its own application
    // object), so the directory comes from /proc.
    QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.isEmpty()) self = QString::fromLocal8Bit(argv0);
    return QFileInfo(self).absolutePath();
}

int runWindow(int& argc, char** argv) {
    QString tried;
    for (const QString& candidate : windowModuleCandidates(programDirectory(argv[0]))) {
        if (!QFile::exists(candidate)) continue;
        void* module = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            tried = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        auto run = reinterpret_cast<ZentorixRunWindow>(::dlsym(module, kZentorixRunWindowName));
        if (!run) {
            tried = candidate + QStringLiteral(": no ") + QString::fromLatin1(kZentorixRunWindowName);
            continue;
        }
        // The module stays loaded until the process ends: Qt's objects live in it.
        return run(&argc, argv);
    }
    std::fprintf(stderr, "zentorix: the window module %s could not be loaded%s%s\n", kZentorixWindowModuleName,
                 tried.isEmpty() ? "" : ": ", tried.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    core::CommandLine line = core::parseCommandLine(arguments);
    const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "zentorix")).fileName();

    if (line.help) {
        std::fputs(core::commandLineUsage(program).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n", program.toLocal8Bit().constData(), core::programVersionText().c_str());
        return 0;
    }
    if (!line.usageError.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.toLocal8Bit().constData(), line.usageError.toLocal8Bit().constData(),
                     core::commandLineUsage(program).toLocal8Bit().constData());
        return 2;
    }
    if (line.batch) {
        QCoreApplication application(argc, argv);
        return cli::runBatchConversion(line);
    }
    return runWindow(argc, argv);
}
