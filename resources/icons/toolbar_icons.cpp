/*
 * Maps command ids to toolbar icons taken from the bundled Qt resources, registering that resource
 * bundle once, before the first icon is built. Each known command has a base image name, and its
 * icon gets three 24x24 files for the normal, hot (active) and disabled states.
 */
#include "zentorix/icons/toolbar_icons.h"

#include "zentorix/ids/command_id.h"

// Kept outside any namespace because Q_INIT_RESOURCE must be invoked from the global namespace.
static void initialiseToolbarResources() {
    Q_INIT_RESOURCE(toolbar_icons);
}

namespace zentorix::icons {

namespace {
// Returns the base image name for a command, or nullptr for any command that has no toolbar image.
const char* imageName(int commandId) {
    switch (static_cast<CommandId>(commandId)) {
        case CommandId::FileNew:
            return "new";
        case CommandId::FileOpen:
            return "open";
        case CommandId::FileSave:
            return "save";
        case CommandId::EditCut:
            return "cut";
        case CommandId::EditCopy:
            return "copy";
        case CommandId::EditPaste:
            return "paste";
        case CommandId::EditFind:
            return "find";
        case CommandId::EditUndo:
            return "undo";
        case CommandId::EditRedo:
            return "redo";
        case CommandId::CreateIndividualEntry:
            return "new-individual";
        case CommandId::CreateGroupEntry:
            return "new-group";
        case CommandId::HelpContents:
            return "help";
        default:
            return nullptr;
    }
}
}  // namespace

QIcon toolbarIcon(int commandId) {
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // resources are registered before the first lookup.
    static const bool initialised = (initialiseToolbarResources(), true);
    (void)initialised;
    const char* name = imageName(commandId);
    // An unknown command gives a null QIcon.
    if (!name) return {};
    // For FileSave the base is ":/icons/toolbar/save", so the files are save.png, save-hot.png and
    // save-disabled.png.
    QString base = QStringLiteral(":/icons/toolbar/%1").arg(QLatin1String(name));
    QIcon icon;
    icon.addFile(base + QStringLiteral(".png"), QSize(24, 24), QIcon::Normal);
    icon.addFile(base + QStringLiteral("-hot.png"), QSize(24, 24), QIcon::Active);
    icon.addFile(base + QStringLiteral("-disabled.png"), QSize(24, 24), QIcon::Disabled);
    return icon;
}

}  // namespace zentorix::icons
