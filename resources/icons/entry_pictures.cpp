#include "zentorix/icons/entry_pictures.h"

#include <QString>

// The resources are compiled into the toolbar images' library.
static void initialisePictureResources() {
    Q_INIT_RESOURCE(toolbar_icons);
}

namespace zentorix::icons {

namespace {

// A picture drawn at 1x and at 2x, so it stays sharp on dense screens.
QIcon picture(const char* name, int size) {
    static const bool initialised = (initialisePictureResources(), true);
    (void)initialised;
    const QString base = QStringLiteral(":/icons/pictures/%1").arg(QLatin1String(name));
    QIcon icon;
    icon.addFile(base + QStringLiteral(".png"), QSize(size, size));
    icon.addFile(base + QStringLiteral("@2x.png"), QSize(2 * size, 2 * size));
    return icon;
}

}  // namespace

QIcon addressKindIcon(int addressType) {
    switch (addressType) {
        case 0:
            return picture("address-fax", 16);
        case 1:
            return picture("address-ip-fax", 16);
        default:
            return {};
    }
}

QIcon entryPicture() {
    return picture("entry", 48);
}

QIcon groupPicture(bool limitLifted) {
    return picture(limitLifted ? "group-limit-lifted" : "group-limited", 48);
}

}  // namespace zentorix::icons
