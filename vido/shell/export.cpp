/*
 * Turns values into export text: a scalar becomes one field by its kind, an array one CRLF-ended
 * line of fields, and text can go to the clipboard.
 */
#include "vido/shell/export.h"

#include <QClipboard>
#include <QGuiApplication>

#include "relata/text.h"
#include "vido/shell/texthelpers.h"

namespace vido {

std::string EXPORTDATATYPE(const rt::Value& value) {
    switch (value.Kind()) {
        case 'C':
        case 'M':
            // Both quote kinds are stripped before quoting, so a text field never holds a quote.
            return QUOTEDOUBLE(rt::StrTran(rt::StrTran(value.Text(), "\"", ""), "'", ""));
        case 'N':
            return NTRIM(value.Num());
        case 'L':
            return QUOTEDOUBLE(value.Bool() ? "true" : "false");
        case 'D': {
            rt::Date d = value.AsDate();
            return QUOTEDOUBLE(d.IsEmpty() ? "    -  -  " : d.ToIso());
        }
        default:
            return "NIL";
    }
}

std::string EXPORTDATA(const rt::Value& data, std::string_view kind) {
    if (!data.IsArray()) return EXPORTDATATYPE(data);
    std::string line;
    // Elements are numbered from 1 to Size().
    for (std::size_t i = 1; i <= data.Size(); ++i) {
        if (i > 1) line += '\t';
        line += EXPORTDATATYPE(data[i]);
    }
    line += "\r\n";
    // Kind "F" separates fields with ";" instead of tabs.
    if (kind == "F") line = rt::StrTran(line, "\t", ";");
    return line;
}

void CLIPBOARDPUT(const std::string& text) {
    // Without a GUI application there is no clipboard, and nothing is put.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace vido
