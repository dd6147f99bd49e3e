/*
 * Paints the list images in code rather than loading files: each icon runs one painting function
 * on a transparent 16 by 16 canvas at device pixel ratios 1 and 2, and both results go into one
 * QIcon. The person figure is shared by the single-entry and group images; the check boxes, star
 * and magnifier use plain shapes.
 */
#include "zentorix/list/kind_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

namespace zentorix::list {

namespace {

// Side of every icon in device-independent pixels; all coordinates below are in this 16 by 16
// space.
constexpr int kSize = 16;

// A head and shoulders, centred at x, scaled by s.
void drawPerson(QPainter& painter, qreal x, qreal y, qreal s, const QColor& fill) {
    painter.setBrush(fill);
    painter.setPen(QPen(fill.darker(150), 0.8));
    painter.drawEllipse(QPointF(x, y + 3.2 * s), 2.6 * s, 2.6 * s);
    QPainterPath body;
    body.moveTo(x - 5.0 * s, y + 12.5 * s);
    body.cubicTo(x - 5.0 * s, y + 6.8 * s, x + 5.0 * s, y + 6.8 * s, x + 5.0 * s, y + 12.5 * s);
    body.closeSubpath();
    painter.drawPath(body);
}

// The pixmap holds kSize·ratio real pixels but reports kSize logical ones, so the same 16-unit
// drawing fills it at either density.
QPixmap canvas(qreal ratio) {
    QPixmap pixmap(QSize(kSize, kSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The painter has to end before the pixmap is added, so the icon takes the finished image.
QIcon paintedIcon(const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = canvas(ratio);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon individualEntryIcon() {
    return paintedIcon([](QPainter& painter) { drawPerson(painter, 8, 1.5, 1.0, QColor(0x3b, 0x7d, 0xd8)); });
}

QIcon groupEntryIcon() {
    return paintedIcon([](QPainter& painter) {
        // Two smaller figures at the sides first, then a larger, lower, darker one that covers
        // them.
        drawPerson(painter, 4.6, 1.5, 0.72, QColor(0xe0, 0x8a, 0x2c));
        drawPerson(painter, 11.4, 1.5, 0.72, QColor(0xe0, 0x8a, 0x2c));
        drawPerson(painter, 8, 4.0, 0.85, QColor(0xd0, 0x6b, 0x12));
    });
}

QIcon checkedStateIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        painter.setPen(QPen(QColor(0x2a, 0x8a, 0x3a), 2));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    });
}

QIcon uncheckedStateIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    });
}

}  // namespace zentorix::list

namespace zentorix::list {

QIcon favouritesListIcon() {
    return paintedIcon([](QPainter& painter) {
        QPolygonF star;
        // Ten points, alternating radius 7 and 3 and 36 degrees apart from straight up, make a
        // five-pointed star centred at (8, 8.5).
        for (int i = 0; i < 10; ++i) {
            qreal radius = i % 2 == 0 ? 7.0 : 3.0;
            qreal angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
        }
        painter.setPen(QPen(QColor(0xc9, 0x8a, 0x10), 1));
        painter.setBrush(QColor(0xf5, 0xc0, 0x3a));
        painter.drawPolygon(star);
    });
}

QIcon searchResultsIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(QPen(QColor(0x2f, 0x3b, 0x4c), 1.6));
        painter.setBrush(QColor(0xe3, 0xf0, 0xfc));
        painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        painter.setPen(QPen(QColor(0x2f, 0x3b, 0x4c), 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    });
}

}  // namespace zentorix::list
