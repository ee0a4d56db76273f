/*
 * Turns values into export text: each field by its kind, an array into one Tab-separated line. It
 * also puts text on the clipboard.
 */
#include "vido/data/export.h"

#include <QClipboard>
#include <QGuiApplication>

#include "runtime/text.h"

namespace vido {

namespace {
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
}  // namespace

std::string EXPORTDATATYPE(const rt::Value& value) {
    switch (value.Kind()) {
        case 'C':
        // Both quote characters are removed first so the field's own quotes cannot be broken; for
        // example ab"c becomes "abc".
        case 'M': return Quoted(rt::StrTran(rt::StrTran(value.Text(), "\"", ""), "'", ""));
        case 'N': return NTRIM(value.Num());
        case 'L': return Quoted(value.Bool() ? "true" : "false");
        case 'D': {
            rt::Date d = value.AsDate();
            // An empty date keeps the blank date pattern between the quotes in place of an ISO
            // text.
            return Quoted(d.IsEmpty() ? "    -  -  " : d.ToIso());
        }
        default: return "NIL";
    }
}

std::string EXPORTDATA(const rt::Value& data, std::string_view kind) {
    if (!data.IsArray()) return EXPORTDATATYPE(data);
    std::string line;
    // Array positions run from 1 to Size.
    for (std::size_t i = 1; i <= data.Size(); ++i) {
        if (i > 1) line += '\t';
        line += EXPORTDATATYPE(data[i]);
    }
    line += "\r\n";
    // Every Tab in the line is replaced, Tabs inside text fields included.
    if (kind == "F") line = rt::StrTran(line, "\t", ";");
    return line;
}

void CLIPBOARDPUT(const std::string& text) {
    // The clipboard needs a GUI application; under a plain QCoreApplication, or with none, the
    // cast gives null and nothing happens.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace vido
