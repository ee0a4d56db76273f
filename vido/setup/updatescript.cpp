/*
 * Builds the install script's text from the update rows: a header that opens the update folder
 * through the shell, a pair of lines for each row that stamps that file's date and time, then copy
 * lines for the library and program masks and for each own file the patterns name. Lines are
 * gathered in a vector and joined with CR LF at the end, the last line included.
 */
#include "vido/setup/updatescript.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

#include "runtime/text.h"

namespace vido {

namespace {

// A script text literal: quotes inside are doubled, as the script language reads them.
std::string Literal(const std::string& text) {
    // Each double quote is written twice, so He said "hi" becomes "He said ""hi""" in the script.
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Looks for the part anywhere in the upper-cased name, so "lib.dll" and "LIB.DLL" both count for
// "DLL".
bool NamesHold(const std::vector<UpdateRow>& rows, std::string_view part) {
    for (const UpdateRow& r : rows)
        if (rt::Upper(r.name).find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

std::string UpdateDateTime(const rt::Date& date, const std::string& time) {
    char day[40];
    std::snprintf(day, sizeof day, "%04d/%02d/%02d", date.Year(), date.Month(), date.Day());
    std::string clock;
    // The hour's first two characters are compared as text: "09:05:00" stays as it is with AM,
    // while "15:04:00" takes the other branch and becomes "03:04:00 PM".
    if (time.substr(0, 2) < "12") {
        clock = time + " AM";
    } else {
        char hour[16];
        std::snprintf(hour, sizeof hour, "%02d", std::atoi(time.substr(0, 2).c_str()) - 12);
        const std::size_t colon = time.find(':');
        clock = hour + (colon == std::string::npos ? std::string() : time.substr(colon)) + " PM";
    }
    return std::string(day) + " " + clock;
}

std::string UpdateScriptText(const std::string& programFolder, const std::vector<UpdateRow>& rows,
                             const QStringList& ownFiles) {
    const std::string updateFolder = programFolder + "Update";
    std::vector<std::string> lines = {
        "Dim oFso, oApp, oDir, oFile",
        "",
        "Set oApp=CreateObject(\"Shell.Application\")",
        "Set oDir=oApp.NameSpace(" + Literal(updateFolder) + ")",
        "",
    };
    for (const UpdateRow& r : rows) {
        lines.push_back("Set oFile=oDir.ParseName(" + Literal(r.name) + ")");
        lines.push_back("oFile.ModifyDate = " + Literal(UpdateDateTime(r.date, r.time)));
        lines.push_back("");
    }
    const bool dll = NamesHold(rows, "DLL"), exe = NamesHold(rows, "EXE");
    std::vector<std::string> own;
    for (const UpdateRow& r : rows) {
        const QString name = QString::fromStdString(r.name);
        if (!QDir::match(ownFiles, name) || name.endsWith(".dll", Qt::CaseInsensitive) ||
            name.endsWith(".exe", Qt::CaseInsensitive))
            continue;
        own.push_back(r.name);
    }
    // The file-system object is created only when at least one copy line follows it.
    if (dll || exe || !own.empty()) {
        lines.push_back("Set oFso=CreateObject(\"Scripting.FileSystemObject\")");
        lines.push_back("");
    }
    const auto copy = [&](const char* mask) {
        return "oFso.CopyFile " + Literal(updateFolder + "/" + mask) + ", " +
               Literal(programFolder) + ", True";
    };
    if (dll) lines.push_back(copy("*.dll"));
    if (exe) lines.push_back(copy("*.exe"));
    for (const std::string& name : own) lines.push_back(copy(name.c_str()));
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

}  // namespace vido
