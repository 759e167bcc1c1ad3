#pragma once
// The editor's colours, fonts and vector symbols in Qt terms.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <string_view>

#include "editor/EditorLayout.hpp"

namespace nolve::qt {

QColor toQColor(const EditorColor& color);
inline QColor toQColor(EditorTint tint) { return toQColor(color(tint)); }
QString toQString(std::string_view text);
// The line colour laid over `surface`, as one opaque colour: frames of pop-up windows, which are
// never translucent.
QColor opaqueLine(const QColor& surface);

enum class FontDesign { system, monospaced, rounded };

// Sizes are in points (one point is one device-independent pixel); tracking is extra spacing
// between letters in points.
QFont editorFont(double size, QFont::Weight weight, FontDesign design = FontDesign::monospaced, double tracking = 0.0);

// Loads the fonts that stand in for the system font and its designs; safe to call repeatedly.
void loadEditorFonts();

// The system symbols the editor uses, drawn as paths in `box` with `color`.
enum class Symbol {
    chevronLeft,
    chevronRight,
    checkmarkCircleFill,
    circle,
    arrowRight,
    checkmarkSquareFill,
    square,
    chevronUpDown
};
void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);

// A one-line text drawn with the font, colour and alignment given; returns its width.
double textWidth(const QFont& font, const QString& text);

}  // namespace nolve::qt
