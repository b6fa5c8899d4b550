/*
 * Tests the symbol drawings. Every listed name must render at twice its size in the tint alone,
 * covering a moderate share of its square. The set of SVG resources must match the listed names
 * exactly. A filled symbol must keep its inner mark as a transparent hole, and an unknown name
 * must draw nothing. Every dotted name that the UI sources pass to a symbols:: call must be
 * listed. inkOf counts the painted pixels and checks their colour for the first two tests.
 * namesInSymbolCalls pulls the names out of source text for the last one.
 */
#include "ui/look/symbols.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

// Opaque pixels, and whether every one of them carries the tint's colour.
struct Ink {
    // Counts pixels with any alpha at all, including faint antialiased edges.
    int covered = 0;
    // Cleared only by a pixel more than half opaque whose red, green or blue is more than 2 away
    // from the tint. Edge pixels of alpha 128 or less are left out of this check.
    bool tintOnly = true;
};

Ink inkOf(const QImage& image, const QColor& tint) {
    Ink ink;
    // Converting first gives one known pixel format, whatever format the pixmap had.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++ink.covered;
            if (pixel.alpha() > 128 &&
                (std::abs(pixel.red() - tint.red()) > 2 || std::abs(pixel.green() - tint.green()) > 2 ||
                 std::abs(pixel.blue() - tint.blue()) > 2)) {
                ink.tintOnly = false;
            }
        }
    }
    return ink;
}

TEST(SymbolsTest, EveryListedSymbolIsDrawnInTheTintAloneAndNoDrawingIsUnlisted) {
    const QColor tint(0x1a, 0x6a, 0x85);
    for (const QString& name : symbols::names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(symbols::has(name));
        // A device pixel ratio of 2.0 turns the 24 by 24 logical size into 48 by 48 real pixels.
        const QPixmap pixmap = symbols::pixmap(name, QSize(24, 24), tint, 2.0);
        EXPECT_EQ(pixmap.size(), QSize(48, 48));
        // Of the 2304 pixels, more than 192 and fewer than 2073 must be covered.
        const Ink ink = inkOf(pixmap.toImage(), tint);
        // A symbol covers a fair share of its square: neither a blank nor a filled box.
        EXPECT_GT(ink.covered, 48 * 48 / 12);
        EXPECT_LT(ink.covered, 48 * 48 * 9 / 10);
        EXPECT_TRUE(ink.tintOnly);
    }
    symbols::has(QString());  // registers the resources
    // The resource folder lists every shipped drawing. Comparing it with names() as sets catches a
    // listed name with no file and a file that no name reaches, while order is ignored.
    const QStringList drawn = QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    QStringList listed;
    for (const QString& name : symbols::names()) listed << name + QStringLiteral(".svg");
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()), QSet<QString>(listed.begin(), listed.end()));
}

TEST(SymbolsTest, AFilledSymbolKeepsItsCutOutAndAnUnknownNameDrawsNothing) {
    // The mark inside a filled circle is a hole, so a tinted symbol reads on any ground.
    const QImage check = symbols::pixmap(QStringLiteral("checkmark.circle.fill"), QSize(48, 48), Qt::black).toImage();
    // At 48 px these points lie near the top edge, inside the disc's left side, and on each stroke
    // of the tick. The tick points must be fully clear.
    EXPECT_EQ(check.pixelColor(24, 2).alpha(), 0) << "outside the circle";
    EXPECT_EQ(check.pixelColor(8, 24).alpha(), 255) << "inside the circle";
    EXPECT_EQ(check.pixelColor(18, 28).alpha(), 0) << "on the tick's short stroke";
    EXPECT_EQ(check.pixelColor(27, 24).alpha(), 0) << "on the tick's long stroke";

    // The canvas starts transparent, so any ink drawn for the unknown name would show up in the
    // covered count.
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    symbols::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("no.such.symbol"), Qt::black);
    painter.end();
    EXPECT_EQ(inkOf(canvas, Qt::black).covered, 0);
    EXPECT_FALSE(symbols::has(QStringLiteral("no.such.symbol")));
}

// The dotted names written into the symbols:: calls of a source text.
QStringList namesInSymbolCalls(const QString& source) {
    // The first pattern takes the text from a paint, pixmap, icon or has call up to the next
    // semicolon, so arguments spread over several lines are included. The second finds quoted
    // lowercase names with at least one dot in that text.
    static const QRegularExpression call(QStringLiteral(R"(symbols::(?:paint|pixmap|icon|has)\s*\(([^;]*))"));
    static const QRegularExpression literal(QStringLiteral(R"re("([a-z0-9]+(?:\.[a-z0-9]+)+)")re"));
    QStringList names;
    for (auto match = call.globalMatch(source); match.hasNext();) {
        const QString arguments = match.next().captured(1);
        // One call may name several symbols, so every quoted match in its arguments is kept.
        for (auto name = literal.globalMatch(arguments); name.hasNext();) names << name.next().captured(1);
    }
    return names;
}

// A typo in a widget's symbol name would otherwise leave a silent gap in the window.
TEST(SymbolsTest, EveryDottedNameTheWidgetsPassToASymbolCallIsListed) {
    // The sample has one call spread over two lines, whose name is found, and a dotted literal
    // outside any symbols:: call, which is left out.
    const QString sample = QStringLiteral(
        "symbols::paint(painter, QRectF(slot.right() - 11, 0, 11, 11),\n"
        "               QStringLiteral(\"xmark.circle.fill\"), colour);\n"
        "label->setObjectName(QStringLiteral(\"file.name\"));\n"
        "icon = symbols::icon(QStringLiteral(\"person.2.fill\"), tint);");
    EXPECT_EQ(namesInSymbolCalls(sample),
              (QStringList{QStringLiteral("xmark.circle.fill"), QStringLiteral("person.2.fill")}));

    const QSet<QString> listed(symbols::names().begin(), symbols::names().end());
    // The macro gives the UI source folder; every .cpp and .h file below it, in any subfolder, is
    // scanned.
    QDirIterator files(QStringLiteral(VELLOMAR_UI_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& used : namesInSymbolCalls(QString::fromUtf8(file.readAll()))) {
            // The message names both the file and the unlisted name, so a failure points straight
            // at the typo.
            EXPECT_TRUE(listed.contains(used)) << file.fileName().toStdString() << ": " << used.toStdString();
        }
    }
}

}  // namespace
}  // namespace vellomar
