/*
 * Bridges the editor's own colours, texts, fonts and symbols to Qt, so that drawing code can work
 * with QColor, QString, QFont and QPainter. The helpers are independent of each other and keep no
 * state except a flag that the font files have been registered. Font loading needs a running Qt
 * GUI application and belongs before the first text is measured or drawn, since the fonts are
 * afterwards requested by family name alone. Symbols are drawn as vector paths scaled to their
 * box, so they need no image files.
 */
#include "editor/qt/EditorStyle.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

namespace nolve::qt {

QColor toQColor(const EditorColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

// Blends the translucent line colour over the surface and returns the result at full opacity. With
// a line alpha of 0.25, a surface channel of 0.2 and a line channel of 1.0 give 0.2 * 0.75 + 1.0 *
// 0.25 = 0.4. The surface's own alpha is ignored.
QColor opaqueLine(const QColor& surface) {
    const QColor line = toQColor(EditorPalette::line);
    const float a = line.alphaF();
    return QColor::fromRgbF(surface.redF() * (1 - a) + line.redF() * a, surface.greenF() * (1 - a) + line.greenF() * a,
                            surface.blueF() * (1 - a) + line.blueF() * a);
}

// The length is passed along because a string_view need not end in a null character.
QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void loadEditorFonts() {
    static bool loaded = false;
    if (loaded) return;
    // Set before the loading, so a failed attempt is not repeated on later calls.
    loaded = true;
    // Fontconfig usually finds them already; adding them makes the editor independent of its setup.
    const char* folders[] = {"/usr/share/fonts/opentype/inter", "/usr/share/fonts/truetype/jetbrains-mono"};
    for (const char* folder : folders) {
        const QDir dir(QString::fromUtf8(folder));
        // A folder that does not exist gives an empty list and is skipped; editorFont's style hint
        // then guides Qt to a substitute.
        for (const QString& file : dir.entryList({"Inter-*.otf", "JetBrainsMono-*.ttf"}, QDir::Files)) {
            QFontDatabase::addApplicationFont(dir.filePath(file));
        }
    }
}

QFont editorFont(double size, QFont::Weight weight, FontDesign design, double tracking) {
    QFont font(design == FontDesign::monospaced ? QStringLiteral("JetBrains Mono") : QStringLiteral("Inter"));
    font.setStyleHint(design == FontDesign::monospaced ? QFont::Monospace : QFont::SansSerif);
    // Qt takes whole pixels only, so the size is rounded: 10.5 becomes 11 and 12.4 becomes 12.
    font.setPixelSize(static_cast<int>(size + 0.5));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (tracking != 0.0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Measures the advance, including any tracking set on the font, not the bounds of the ink.
double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The symbol fills the largest centred square: a 20 by 12 box gives s = 12, starting 4 from
    // the left edge.
    const double s = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2.0, box.center().y() - s / 2.0, s, s);
    // The lower limit keeps small symbols visible: at s = 10 the width is 1.2 rather than 1.1, at
    // s = 20 it is 2.2.
    QPen pen(color, std::max(1.2, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto at = [&](double fx, double fy) { return QPointF(square.left() + fx * s, square.top() + fy * s); };
    switch (symbol) {
    case Symbol::chevronLeft:
    case Symbol::chevronRight: {
        painter.setPen(pen);
        QPainterPath path;
        const bool left = symbol == Symbol::chevronLeft;
        path.moveTo(at(left ? 0.62 : 0.38, 0.18));
        path.lineTo(at(left ? 0.32 : 0.68, 0.5));
        path.lineTo(at(left ? 0.62 : 0.38, 0.82));
        painter.drawPath(path);
        break;
    }
    case Symbol::chevronUpDown: {
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(at(0.3, 0.38));
        path.lineTo(at(0.5, 0.2));
        path.lineTo(at(0.7, 0.38));
        // A new subpath, so no line joins the two chevrons.
        path.moveTo(at(0.3, 0.62));
        path.lineTo(at(0.5, 0.8));
        path.lineTo(at(0.7, 0.62));
        painter.drawPath(path);
        break;
    }
    case Symbol::circle:
        painter.setPen(QPen(color, std::max(1.0, s * 0.08)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
        break;
    case Symbol::checkmarkCircleFill:
    case Symbol::checkmarkSquareFill: {
        const QRectF inner = square.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04);
        QPainterPath shape;
        if (symbol == Symbol::checkmarkCircleFill) {
            shape.addEllipse(inner);
        } else {
            shape.addRoundedRect(inner, s * 0.2, s * 0.2);
        }
        // The check is cut out of the fill, as the system symbol is.
        QPainterPath check;
        check.moveTo(at(0.28, 0.52));
        check.lineTo(at(0.44, 0.68));
        check.lineTo(at(0.72, 0.34));
        QPainterPathStroker stroker;
        stroker.setWidth(s * 0.12);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // createStroke turns the check into an area that can be subtracted, which lets the
        // background show through.
        painter.drawPath(shape.subtracted(stroker.createStroke(check)));
        break;
    }
    case Symbol::square:
        painter.setPen(QPen(color, std::max(1.0, s * 0.08)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1), s * 0.18, s * 0.18);
        break;
    case Symbol::arrowRight: {
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(at(0.18, 0.5));
        path.lineTo(at(0.8, 0.5));
        path.moveTo(at(0.56, 0.26));
        path.lineTo(at(0.8, 0.5));
        path.lineTo(at(0.56, 0.74));
        painter.drawPath(path);
        break;
    }
    }
    // Gives the caller back its pen, brush and render hints, so each case must leave by break, not
    // return.
    painter.restore();
}

}  // namespace nolve::qt
