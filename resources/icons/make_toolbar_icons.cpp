// Draws the toolbar's 24 x 24 images (normal, hot and disabled) into PNG
// files, and the entry pictures (the address-kind icons, the pictures of
// the entry and group sheets) at 1x and 2x. Run it after changing a
// drawing: make_toolbar_icons <toolbar folder> <pictures folder>.
// make_toolbar_icons --check <toolbar folder> <pictures folder> draws them
// in memory and fails when a stored image is not what the drawing makes.
// The raster engine's rounding differs by a level on edge pixels between
// processors and Qt builds (its vector paths), so the check allows that.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Every toolbar image and picture draws with these colours, so changing one alters many stored
// files, and --check reports them until they are written again.
const QColor kInk(0x2f, 0x3b, 0x4c);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kBlue(0x2f, 0x7b, 0xd9);
const QColor kGreen(0x2e, 0x9d, 0x57);
const QColor kOrange(0xe5, 0x8a, 0x1f);
const QColor kYellow(0xf2, 0xc1, 0x4e);
const QColor kRed(0xd9, 0x48, 0x3b);

// Every stroke has round caps and joins. The default width is 1.3 units, which is 1.3 pixels at
// 1x.
QPen pen(const QColor& colour, qreal width = 1.3) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with its top-right corner cut `fold` units down and left. The polyline then draws the
// crease as an L from the cut's top end to its side end. The sheet is filled with kPaper, so it
// hides whatever lies under it; copy relies on this when its second page covers the first.
void page(QPainter& p, QRectF r, qreal fold = 5) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
}

// Draws `count` grey rules 3 units apart, each w wide. For example, lines(p, 7.5, 11, 8, 3) draws
// rules at y 11, 14 and 17, running from x 7.5 to 15.5.
void lines(QPainter& p, qreal x, qreal y, qreal w, int count) {
    p.setPen(pen(QColor(0x9a, 0xa6, 0xb5), 1.1));
    for (int i = 0; i < count; ++i) p.drawLine(QPointF(x, y + i * 3), QPointF(x + w, y + i * 3));
}

// A figure 16·s tall with its top centre at (x, y). The head is a circle of radius 3.3·s centred
// 4·s down. The shoulders are a closed cubic arch 13·s wide from y + 16·s, with control points at
// y + 8.5·s. The outline is the fill colour darkened.
void person(QPainter& p, qreal x, qreal y, qreal s, const QColor& c) {
    p.setPen(pen(c.darker(140), 1.0));
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y + 4 * s), 3.3 * s, 3.3 * s);
    QPainterPath body;
    body.moveTo(x - 6.5 * s, y + 16 * s);
    body.cubicTo(x - 6.5 * s, y + 8.5 * s, x + 6.5 * s, y + 8.5 * s, x + 6.5 * s, y + 16 * s);
    body.closeSubpath();
    p.drawPath(body);
}

// A green disc of radius 5 centred on c, with a white cross 5.2 units across.
void plus(QPainter& p, QPointF c) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(c, 5, 5);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(c + QPointF(-2.6, 0), c + QPointF(2.6, 0));
    p.drawLine(c + QPointF(0, -2.6), c + QPointF(0, 2.6));
}

// Draws the undo arrow. Forward mirrors it about the image's vertical centre line to get redo:
// translating by 24 and then scaling x by −1 turns each x into 24 − x. save and restore keep the
// mirror off later drawing.
void arrow(QPainter& p, bool forward) {
    p.save();
    if (forward) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath curve;
    curve.moveTo(7, 9);
    curve.cubicTo(12, 4.5, 20, 6, 20, 13);
    curve.cubicTo(20, 17.5, 16, 20, 12, 20);
    p.setPen(pen(kBlue, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The filled head sits over the curve's start point (7, 9).
    p.drawPolygon(QPolygonF({QPointF(3, 10.5), QPointF(10, 4), QPointF(10.5, 13)}));
    p.restore();
}

// Toolbar drawings in a 24-unit square, keyed by file-name stem. main writes each one as name.png,
// name-hot.png and name-disabled.png. std::map orders the entries by name, so the files are
// written alphabetically.
const std::map<QString, std::function<void(QPainter&)>> kDrawings = {
    {"new",
     [](QPainter& p) {
         page(p, QRectF(4.5, 2.5, 14, 19));
         lines(p, 7.5, 11, 8, 3);
         p.setPen(Qt::NoPen);
         p.setBrush(kYellow);
         // A yellow disc over the page's folded corner, drawn last so it covers the fold.
         p.drawEllipse(QPointF(17.5, 6.5), 3.5, 3.5);
     }},
    {"open",
     [](QPainter& p) {
         p.setPen(pen(kInk));
         // The back is filled darker than the front, and the front is drawn after it to cover its
         // lower part.
         p.setBrush(kYellow.darker(115));
         QPainterPath back;
         back.moveTo(2.5, 19.5);
         back.lineTo(2.5, 5.5);
         back.lineTo(8.5, 5.5);
         back.lineTo(10.5, 7.5);
         back.lineTo(18.5, 7.5);
         back.lineTo(18.5, 10.5);
         p.drawPath(back);
         QPainterPath front;
         front.moveTo(2.5, 19.5);
         front.lineTo(6, 10.5);
         front.lineTo(22, 10.5);
         front.lineTo(18.5, 19.5);
         front.closeSubpath();
         p.setBrush(kYellow);
         p.drawPath(front);
     }},
    {"save",
     [](QPainter& p) {
         p.setPen(pen(kInk));
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(6.5, 3.5, 11, 7));
         p.setBrush(QColor(0xdd, 0xe6, 0xf2));
         p.drawRect(QRectF(7.5, 13.5, 9, 7));
         p.setPen(pen(kInk, 1.6));
         p.drawLine(QPointF(14.5, 5.5), QPointF(14.5, 8.5));
     }},
    {"cut",
     [](QPainter& p) {
         // The two crossing lines come first. The rings are drawn over their lower ends with no
         // fill, so the line ends still show inside them.
         p.setPen(pen(kInk, 1.6));
         p.drawLine(QPointF(8, 3), QPointF(15.5, 15));
         p.drawLine(QPointF(16, 3), QPointF(8.5, 15));
         p.setPen(pen(kRed, 1.8));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(7, 18), 3.3, 3.3);
         p.drawEllipse(QPointF(17, 18), 3.3, 3.3);
     }},
    {"copy",
     [](QPainter& p) {
         page(p, QRectF(3.5, 2.5, 11, 14), 4);
         page(p, QRectF(9.5, 7.5, 11, 14), 4);
         // The rules go on the front page only, which is drawn second.
         lines(p, 12, 13, 6, 3);
     }},
    {"paste",
     [](QPainter& p) {
         p.setPen(pen(kInk));
         p.setBrush(QColor(0xc8, 0x8f, 0x4f));
         p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 2, 2);
         p.setBrush(QColor(0x9a, 0xa6, 0xb5));
         p.drawRoundedRect(QRectF(7.5, 2.5, 6, 4), 1, 1);
         // The page is drawn after the board and its clip, so it covers their lower right.
         page(p, QRectF(10.5, 9.5, 10, 12), 3.5);
         lines(p, 12.5, 14, 5.5, 3);
     }},
    {"find",
     [](QPainter& p) {
         p.setPen(pen(kInk, 2.0));
         p.setBrush(QColor(0xe3, 0xf0, 0xfc));
         p.drawEllipse(QPointF(10, 10), 6, 6);
         // The handle starts at (14.5, 14.5), about 6.4 units from the lens centre (10, 10). The
         // lens radius is 6, so the handle begins at the rim.
         p.setPen(pen(kInk, 3.0));
         p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
     }},
    {"undo", [](QPainter& p) { arrow(p, false); }},
    {"redo", [](QPainter& p) { arrow(p, true); }},
    {"new-individual",
     [](QPainter& p) {
         person(p, 10, 2, 1.0, kBlue);
         plus(p, QPointF(18, 17.5));
     }},
    {"new-group",
     [](QPainter& p) {
         // Two smaller figures at the back, and a larger, darker one drawn last so it overlaps
         // both.
         person(p, 6.5, 3, 0.72, kOrange);
         person(p, 15.5, 3, 0.72, kOrange);
         person(p, 11, 6, 0.85, kOrange.darker(115));
         plus(p, QPointF(18.5, 18));
     }},
    {"help",
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(15);
         font.setBold(true);
         p.setFont(font);
         p.setPen(Qt::white);
         // The text box spans 2 to 22 across, centred on the disc's centre (12, 12).
         p.drawText(QRectF(2, 2, 20, 20.5), Qt::AlignCenter, QStringLiteral("?"));
     }},
};

// A fax machine in a 16-unit square: paper coming out of its top, the body,
// its key pad.
void faxMachine(QPainter& p) {
    p.setPen(pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 6));
    p.setPen(pen(QColor(0x9a, 0xa6, 0xb5), 1.0));
    p.drawLine(QPointF(6, 3.5), QPointF(10, 3.5));
    p.drawLine(QPointF(6, 5.5), QPointF(9, 5.5));
    p.setPen(pen(kInk, 1.0));
    p.setBrush(QColor(0xc9, 0xd2, 0xdd));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 8), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Six keys: two rows of three 1-unit squares at a 2-unit pitch, starting at (8, 9).
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) p.drawRect(QRectF(8 + column * 2, 9 + row * 2, 1, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(3, 9, 3.5, 3));
}

// A globe badge in the lower right corner: the number is an address on a network.
void globeBadge(QPainter& p, QPointF c, qreal r) {
    // The white outline sets the badge off from the drawing under it. For the IP fax icon, r = 4
    // at (12, 11.5), so the disc reaches x 16, the right edge of the 16-unit square.
    p.setPen(pen(Qt::white, 1.2));
    p.setBrush(kGreen);
    p.drawEllipse(c, r, r);
    p.setPen(pen(Qt::white, 0.8));
    p.setBrush(Qt::NoBrush);
    // The meridian ellipse is 0.45·r wide, and it and the two lines stop 0.6 short of the rim.
    p.drawEllipse(c, r * 0.45, r - 0.6);
    p.drawLine(c - QPointF(r - 0.6, 0), c + QPointF(r - 0.6, 0));
    p.drawLine(c - QPointF(0, r - 0.6), c + QPointF(0, r - 0.6));
}

// A sheet's picture in a 48-unit square: a card with the entry's people.
void card(QPainter& p) {
    p.setPen(pen(kInk, 1.4));
    p.setBrush(QColor(0xee, 0xf3, 0xf9));
    // A 43 × 35 card at (2.5, 6.5), with a lighter band across its top.
    p.drawRoundedRect(QRectF(2.5, 6.5, 43, 35), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdd, 0xe6, 0xf2));
    p.drawRoundedRect(QRectF(4, 8, 40, 7), 2.5, 2.5);
}

// A badge on a group's picture: the 50-member limit in force, or lifted.
void limitBadge(QPainter& p, bool lifted) {
    // Radius 9 around (37, 36) puts the badge's edge at x 46 and y 45, inside the 48-unit square
    // and over the card's lower right.
    const QPointF c(37, 36);
    p.setPen(pen(Qt::white, 1.6));
    p.setBrush(lifted ? kGreen : kOrange);
    p.drawEllipse(c, 9, 9);
    p.setBrush(Qt::NoBrush);
    if (lifted) {
        // Infinity: two loops side by side.
        p.setPen(pen(Qt::white, 1.8));
        // The path starts and ends at the centre. It draws the right loop and then the left, each
        // reaching 6 units out.
        QPainterPath loops;
        loops.moveTo(c);
        loops.cubicTo(c + QPointF(2, -4.5), c + QPointF(6.5, -3), c + QPointF(6, 0));
        loops.cubicTo(c + QPointF(5.5, 3), c + QPointF(2, 4.5), c);
        loops.cubicTo(c + QPointF(-2, -4.5), c + QPointF(-6.5, -3), c + QPointF(-6, 0));
        loops.cubicTo(c + QPointF(-5.5, 3), c + QPointF(-2, 4.5), c);
        p.drawPath(loops);
    } else {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // The text is centred in the badge's 18-unit square.
        p.drawText(QRectF(c.x() - 9, c.y() - 9, 18, 18.5), Qt::AlignCenter, QStringLiteral("50"));
    }
}

// The order matters: the card, the two people at the back, the larger front figure over them, and
// the badge last so it lies on top.
void groupPicture(QPainter& p, bool lifted) {
    card(p);
    person(p, 15, 14, 1.0, kOrange);
    person(p, 33, 14, 1.0, kOrange);
    person(p, 24, 18, 1.25, kOrange.darker(115));
    limitBadge(p, lifted);
}

// size is in units. drawPicture makes an image of size · scale pixels a side.
struct Picture {
    int size;  // at 1x
    std::function<void(QPainter&)> drawing;
};

// Pictures keyed by file-name stem. The names and sizes are the ones entry_pictures.cpp loads:
// address-fax and address-ip-fax at 16, entry and both group pictures at 48, each also with an @2x
// file.
const std::map<QString, Picture> kPictures = {
    {"address-fax", {16, [](QPainter& p) { faxMachine(p); }}},
    {"address-ip-fax",
     {16,
      [](QPainter& p) {
          faxMachine(p);
          globeBadge(p, QPointF(12, 11.5), 4);
      }}},
    {"entry",
     {48,
      [](QPainter& p) {
          card(p);
          person(p, 17, 16, 1.3, kBlue);
          p.save();
          // The fax machine is drawn 1.1 times larger from (28, 20), so its 16-unit square covers
          // 28 to 45.6 across and 20 to 37.6 down.
          p.translate(28, 20);
          p.scale(1.1, 1.1);
          faxMachine(p);
          p.restore();
      }}},
    {"group-limit-lifted", {48, [](QPainter& p) { groupPicture(p, true); }}},
    {"group-limited", {48, [](QPainter& p) { groupPicture(p, false); }}},
};

QImage drawPicture(const Picture& picture, int scale) {
    // The painter is scaled, not the finished image, so at scale 2 the vectors are drawn again at
    // 32 or 96 pixels rather than enlarged from the 1x pixels.
    QImage image(picture.size * scale, picture.size * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not set, so the fill gives every picture a transparent background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    picture.drawing(painter);
    return image;
}

QImage draw(const std::function<void(QPainter&)>& drawing) {
    // Toolbar images are always 24 × 24 pixels, with no 2x version.
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawing(painter);
    return image;
}

// Hot: a touch brighter. Disabled: grey and faint.
QImage hot(const QImage& normal) {
    // Converting from premultiplied to plain ARGB first makes the +22 act on the colour itself,
    // not on colour times alpha. A channel of 200 becomes 222, and 240 stops at 255.
    QImage image = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor c = QColor::fromRgba(line[x]);
            line[x] = qRgba(std::min(255, c.red() + 22), std::min(255, c.green() + 22), std::min(255, c.blue() + 22),
                            c.alpha());
        }
    }
    return image;
}

QImage disabled(const QImage& normal) {
    QImage image = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The grey level 0..255 becomes 150..230, so black ink turns into mid grey (150) and
            // white into 230. Alpha is cut to 45 %, so 200 becomes 90.
            int grey = qGray(line[x]);
            grey = 150 + grey * 80 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 45 / 100);
        }
    }
    return image;
}

// Whether the stored file holds the image, each channel of each pixel
// within one rounding step of the raster engine.
bool matches(const QImage& drawn, const QString& path) {
    // A missing or unreadable file loads as a null image of size 0 × 0. That never equals the
    // drawn size, so such a file counts as differing.
    const QImage stored = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const QImage made = drawn.convertToFormat(QImage::Format_ARGB32);
    if (stored.size() != made.size()) return false;
    // A channel may differ by up to 2 levels before the pixel counts as different.
    constexpr int kRounding = 2;
    for (int y = 0; y < made.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(stored.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(made.constScanLine(y));
        for (int x = 0; x < made.width(); ++x) {
            if (std::abs(qRed(a[x]) - qRed(b[x])) > kRounding || std::abs(qGreen(a[x]) - qGreen(b[x])) > kRounding ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > kRounding || std::abs(qAlpha(a[x]) - qAlpha(b[x])) > kRounding)
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // The arguments after the program name are an optional --check, then the toolbar folder
    // (default "."), then the pictures folder, which defaults to the toolbar folder.
    QStringList arguments = application.arguments().mid(1);
    const bool check = !arguments.isEmpty() && arguments.first() == QStringLiteral("--check");
    if (check) arguments.removeFirst();
    QString folder = arguments.value(0, QStringLiteral("."));
    QString pictures = arguments.value(1, folder);
    int differing = 0;
    // Saves the image, or in a check compares it with the stored file.
    auto put = [&](const QImage& image, const QString& path) {
        // When writing, a failed save returns false and main stops at once with 1. In a check, a
        // difference is counted and the run goes on, so every differing file is listed.
        if (!check) return image.save(path);
        if (matches(image, path)) return true;
        std::fprintf(stderr, "%s is not what the drawing makes\n", qPrintable(path));
        ++differing;
        return true;
    };
    // Each picture is written at 1x and then at 2x, before any toolbar image.
    for (const auto& [name, picture] : kPictures) {
        if (!put(drawPicture(picture, 1), pictures + "/" + name + ".png") ||
            !put(drawPicture(picture, 2), pictures + "/" + name + "@2x.png")) {
            return 1;
        }
    }
    for (const auto& [name, drawing] : kDrawings) {
        QImage normal = draw(drawing);
        if (!put(normal, folder + "/" + name + ".png") || !put(hot(normal), folder + "/" + name + "-hot.png") ||
            !put(disabled(normal), folder + "/" + name + "-disabled.png")) {
            return 1;
        }
    }
    // A check fails (exit 1) when any stored file differed. Writing reaches this point only when
    // every save succeeded.
    return differing == 0 ? 0 : 1;
}
