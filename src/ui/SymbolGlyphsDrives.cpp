/*
 * Paints the drive, eject and folder symbols and registers them by name in the shared table. The
 * shapes use fixed coordinates laid out around the centre (12, 12), with y growing downwards.
 * Filled symbols paint their body first and then draw the details inside clearing(), as gaps in
 * that body, so the order of the calls matters.
 */
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"

// Drives, folders and the eject family.
using namespace SymbolPaths;

namespace {

void externalDriveFill(QPainter& p)
{
    fill(p, roundedRect({2, 6.5, 20, 11}, 3));
    clearing(p, [&] {
        fill(p, circle({17.5, 12}, 1.3));
        stroke(p, line({5.5, 12}, {10.5, 12}), 1.5);
    });
}

void externalDrive(QPainter& p)
{
    stroke(p, roundedRect({2.8, 7, 18.4, 10}, 2.8), 1.7);
    fill(p, circle({17, 12}, 1.3));
    stroke(p, line({6.2, 12}, {10.6, 12}), 1.5);
}

void internalDriveFill(QPainter& p)
{
    fill(p, roundedRect({2, 5, 20, 14}, 2.2));
    clearing(p, [&] {
        stroke(p, line({2, 14.3}, {22, 14.3}), 1.2);
        fill(p, circle({18, 16.8}, 1));
    });
}

void networkDriveFill(QPainter& p)
{
    fill(p, roundedRect({3, 2.5, 18, 10}, 2.8));
    clearing(p, [&] { fill(p, circle({17, 7.5}, 1.2)); });
    // The stem starts on the drive's lower edge (2.5 + 10 = 12.5) and ends at 18, just where the
    // node of radius 2.4 around y 20.5 begins.
    stroke(p, line({12, 12.5}, {12, 18}), 2);
    stroke(p, line({2.5, 20.5}, {21.5, 20.5}), 2);
    fill(p, circle({12, 20.5}, 2.4));
}

void sdcardFill(QPainter& p)
{
    // The fifth point makes the cut corner of the card: the closing edge runs from (5.8, 5.2) to
    // (8.5, 2.5).
    fillRounded(p, polyline({{8.5, 2.5}, {18.2, 2.5}, {18.2, 21.5}, {5.8, 21.5}, {5.8, 5.2}}, true), 1.5);
    clearing(p, [&] {
        // x is the middle of a contact 1.6 wide, so the first one covers 8.7 to 10.3 and the next
        // starts at 11.4.
        for (qreal x : {9.5, 12.2, 14.9})
            p.fillRect(QRectF(x - 0.8, 4.6, 1.6, 4), Qt::black);
    });
}

// Closed triangle with its tip centred above the base; 5, 5, 19, 13.5 gives a tip at (12, 5). The
// eject symbols share it and add their own bar.
QPainterPath ejectTriangle(qreal left, qreal top, qreal right, qreal bottom)
{
    return polyline({{left, bottom}, {(left + right) / 2, top}, {right, bottom}}, true);
}

void eject(QPainter& p)
{
    stroke(p, ejectTriangle(5, 5, 19, 13.5), 1.9);
    stroke(p, roundedRect({5, 16.5, 14, 2.6}, 1), 1.9);
}

void ejectFill(QPainter& p)
{
    fillRounded(p, ejectTriangle(4.8, 4.6, 19.2, 13.6), 1.6);
    fillRounded(p, roundedRect({4.8, 16, 14.4, 3.4}, 1.2), 0.5);
}

void ejectCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] {
        fillRounded(p, ejectTriangle(6.8, 6.2, 17.2, 12.8), 1.2);
        // The bar has the same left and right edges as the triangle above it (6.8 + 10.4 = 17.2),
        // so both need to change together.
        p.fillRect(QRectF(6.8, 14.6, 10.4, 2.8), Qt::black);
    });
}

// Runs clockwise from the left edge, over the tab and its slope, and rounds the outer corners with
// curves of 1.5 units.
QPainterPath folderOutline()
{
    QPainterPath path({2.5, 7});
    path.lineTo(2.5, 5.5);
    path.quadTo(2.5, 4, 4, 4);
    path.lineTo(8.5, 4);
    path.lineTo(10.5, 6.5);
    path.lineTo(20, 6.5);
    path.quadTo(21.5, 6.5, 21.5, 8);
    path.lineTo(21.5, 18.5);
    path.quadTo(21.5, 20, 20, 20);
    path.lineTo(4, 20);
    path.quadTo(2.5, 20, 2.5, 18.5);
    path.closeSubpath();
    return path;
}

void folderFill(QPainter& p)
{
    // The tab reaches down to y 9.5 and the body starts at 7, so the overlap hides the tab's
    // rounded lower corners.
    fill(p, roundedRect({2, 4.5, 8.5, 5}, 1.5));
    fill(p, roundedRect({2, 7, 20, 13}, 2));
}

void folder(QPainter& p)
{
    stroke(p, folderOutline(), 1.7);
}

void folderBadgeGearshape(QPainter& p)
{
    stroke(p, folderOutline(), 1.7);
    // The cleared disc is 1 unit larger than the gear's outer radius of 5.2, which separates the
    // gear from the folder outline. The hub can be cut only after the gear has been filled.
    clearing(p, [&] { fill(p, circle({17.5, 17.5}, 6.2)); });
    fill(p, gear({17.5, 17.5}, 5.2, 3.9, 7));
    clearing(p, [&] { fill(p, circle({17.5, 17.5}, 1.7)); });
}

} // namespace

namespace SymbolGlyphs {

void addDriveGlyphs(QHash<QString, Entry>& t)
{
    t.insert(QStringLiteral("externaldrive.fill"), {"drive-harddisk-usb-symbolic", externalDriveFill});
    t.insert(QStringLiteral("externaldrive"), {nullptr, externalDrive});
    t.insert(QStringLiteral("externaldrive.connected.to.line.below.fill"), {"network-server-symbolic", networkDriveFill});
    t.insert(QStringLiteral("internaldrive.fill"), {"drive-harddisk-symbolic", internalDriveFill});
    t.insert(QStringLiteral("sdcard.fill"), {"media-flash-symbolic", sdcardFill});
    t.insert(QStringLiteral("eject"), {"media-eject-symbolic", eject});
    t.insert(QStringLiteral("eject.fill"), {"media-eject-symbolic", ejectFill});
    t.insert(QStringLiteral("eject.circle.fill"), {nullptr, ejectCircleFill});
    t.insert(QStringLiteral("folder"), {nullptr, folder});
    t.insert(QStringLiteral("folder.fill"), {"folder-symbolic", folderFill});
    t.insert(QStringLiteral("folder.badge.gearshape"), {nullptr, folderBadgeGearshape});
}

} // namespace SymbolGlyphs
