/*
 * Turns compound font names into QFonts. ParseFontName splits the size, face and style words,
 * FallbackFamily maps the face to an installed family, and FontOf combines both into a QFont.
 */
#include "platform/gui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace platform {

// A size is taken only from the text before the first dot; a non-numeric or non-positive one keeps
// 8 points but is still cut off. "8.MS Sans Serif Bold" gives 8 points, bold, face "MS Sans
// Serif": words are stripped from the end, case-insensitively, until one is neither a style word
// nor "CE".
FontName ParseFontName(const QString& compound) {
    FontName out;
    QString s = compound.trimmed();
    int dot = s.indexOf('.');
    bool ok = false;
    if (dot > 0) {
        double pts = s.left(dot).toDouble(&ok);
        if (ok && pts > 0) out.points = pts;
        s = s.mid(dot + 1);
    }
    QStringList words = s.split(' ', Qt::SkipEmptyParts);
    // Style words and the charset suffix trail the face name.
    while (!words.isEmpty()) {
        QString w = words.last().toLower();
        if (w == "bold") out.bold = true;
        else if (w == "italic") out.italic = true;
        else if (w == "underline") out.underline = true;
        else if (w == "strikeout") out.strikeOut = true;
        else if (w == "ce") {
        } else break;
        words.removeLast();
    }
    out.face = words.join(' ');
    return out;
}

// Matches by prefix on the lower-cased face, fixed-pitch first: "Courier New" matches "courier",
// while "MS Sans Serif" matches neither list and gets the sans family. A preferred family that is
// not installed gives the system font's family.
QString FallbackFamily(const QString& face) {
    const QString f = face.toLower();
    static const QStringList fixed = {"courier", "lucida console", "consolas", "fixedsys",
                                      "terminal"};
    static const QStringList serif = {"times", "georgia", "serif"};
    const QStringList installed = QFontDatabase::families();
    auto pick = [&](const QString& want, QFontDatabase::SystemFont fallback) {
        return installed.contains(want) ? want : QFontDatabase::systemFont(fallback).family();
    };
    for (const QString& k : fixed)
        if (f.startsWith(k)) return pick("DejaVu Sans Mono", QFontDatabase::FixedFont);
    for (const QString& k : serif)
        if (f.startsWith(k)) return pick("DejaVu Serif", QFontDatabase::GeneralFont);
    return pick("DejaVu Sans", QFontDatabase::GeneralFont);
}

QFont FontOf(const QString& compound) {
    if (compound.trimmed().isEmpty()) return QApplication::font();
    FontName n = ParseFontName(compound);
    const QString family = FallbackFamily(n.face);  // asks the font database: once
    QFont font(family);
    font.setPointSizeF(n.points);
    font.setBold(n.bold);
    font.setItalic(n.italic);
    font.setUnderline(n.underline);
    font.setStrikeOut(n.strikeOut);
    // A Mono family also gives Qt's font matching a fixed-pitch hint.
    if (family.contains("Mono")) font.setStyleHint(QFont::TypeWriter);
    return font;
}

void SetCompoundFont(QWidget* w, const QString& compound) { w->setFont(FontOf(compound)); }

int TextWidth(const QFont& f, const QString& text) {
    return QFontMetrics(f).horizontalAdvance(text);
}
int TextHeight(const QFont& f) { return QFontMetrics(f).height(); }

}  // namespace platform
