#pragma once
// Compound font names: point size, a point, the face name and optional style words
// ("8.Arial", "8.MS Sans Serif Bold", "10.Courier New CE", "16.MS Sans Serif Bold Italic").
//
// Faces are mapped to fonts that are installed:
//   Courier, Courier New, Lucida Console, Consolas, Fixedsys -> a fixed-pitch family
//     (DejaVu Sans Mono, else the system's fixed font);
//   Times, Times New Roman, Georgia -> a serif family (DejaVu Serif);
//   anything else (MS Sans Serif, Arial, Tahoma, Verdana, ...) -> a sans family (DejaVu Sans).
// A trailing " CE" (Central European charset) is dropped. Layout code measures with the
// resulting font's metrics (QFontMetrics), never with assumed sizes.

#include <QFont>
#include <QString>

class QWidget;

namespace platform {

struct FontName {
    double points = 8;
    QString face;  // as written, style words and "CE" removed
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

FontName ParseFontName(const QString& compound);
// The installed family used for a face name.
QString FallbackFamily(const QString& face);
// QFont for a compound name; an empty or unparsable name gives the application font.
QFont FontOf(const QString& compound);
// Presentation parameter 15 on a widget.
void SetCompoundFont(QWidget* w, const QString& compound);

// Width and height of a text as the platform's GraQueryTextBox gives them.
int TextWidth(const QFont& f, const QString& text);
int TextHeight(const QFont& f);

}  // namespace platform
