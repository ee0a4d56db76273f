// The file dialog: its filter text, the real dialog chosen from and cancelled by key and
// mouse, and the answer tests put in its place.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/filedialog.h"
#include "tests/support/modalscript.h"

using namespace platform;

namespace {

// Creates or truncates a two-byte file so that the dialog has something to list. A failed open
// fails the test.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM");
}

// Types a name into the dialog's file name field and presses Enter there.
void TypeName(QWidget* dialog, const QString& name) {
    // The name field is found by its object name inside the dialog. selectAll makes the typed text
    // replace any name already there before Enter confirms it.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

// Each filter becomes "label (masks)": semicolons between masks turn into spaces and filters are
// joined with ";;". No filters give an empty string.
TEST(FileDialog, FilterText) {
    struct Case {
        std::vector<FileFilter> filters;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{"*.bmp", "*.bmp"}}, "*.bmp (*.bmp)"},
        {{{"Slike", "*.bmp;*.png"}, {"Sve", "*.*"}}, "Slike (*.bmp *.png);;Sve (*.*)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterText(c.filters), c.text);
}

// A fresh folder holds a .bmp and a .txt file, and the filter admits .bmp only. Each case answers
// the real dialog once. The result is the full path of the chosen file, or empty when the dialog
// is cancelled in any way.
TEST(FileDialog, TheRealDialogChoosesOrIsCancelled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.filePath("logo.bmp"));
    Touch(dir.filePath("beleska.txt"));
    const std::string start = dir.path().toStdString();
    const std::vector<FileFilter> bmp{{"*.bmp", "*.bmp"}};

    struct Case {
        const char* name;
        bool save;
        std::function<void(vt::ModalScript&)> answer;
        const char* chosen;  // relative to the folder, "" for none
    } cases[] = {
        {"typed and Enter", false,
         [](vt::ModalScript& s) { s.Do([](QWidget* w) { TypeName(w, "logo.bmp"); }, true); },
         "logo.bmp"},
        {"Esc", false, [](vt::ModalScript& s) { s.Key(Qt::Key_Escape); }, ""},
        {"closed", false, [](vt::ModalScript& s) { s.Close(); }, ""},
        {"Cancel button", false, [](vt::ModalScript& s) { s.Press("Cancel"); }, ""},
        {"a name to save under", true,
         [](vt::ModalScript& s) { s.Do([](QWidget* w) { TypeName(w, "novi.bmp"); }, true); },
         "novi.bmp"},
    };
    for (const auto& c : cases) {
        vt::ModalScript script;
        c.answer(script);
        // FileSaveAs takes a name that does not exist yet, as novi.bmp shows, while FileOpen is
        // given an existing file.
        std::string got = c.save ? FileSaveAs(nullptr, "Sačuvaj kao", bmp, start)
                                 : FileOpen(nullptr, "Logo firme", bmp, start);
        // Done confirms that every scripted step ran. Exactly one dialog must have appeared,
        // carrying the title passed in.
        ASSERT_TRUE(script.Done()) << c.name;
        ASSERT_EQ(script.Shown().size(), 1u) << c.name;
        EXPECT_EQ(script.Shown()[0].title.toStdString(), c.save ? "Sačuvaj kao" : "Logo firme");
        EXPECT_EQ(got, *c.chosen ? dir.filePath(c.chosen).toStdString() : "") << c.name;
    }
}

// A start path that names a file opens the dialog in that file's folder, with the file selected
// and the first filter chosen. The script reads these values and then rejects the dialog.
TEST(FileDialog, TheFilterAndTheStartAreSet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.filePath("pecat.bmp"));
    QString filter;
    QString folder;
    QStringList selected;
    vt::ModalScript script;
    script.Do(
        [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            filter = d->selectedNameFilter();
            folder = d->directory().absolutePath();
            selected = d->selectedFiles();
            d->reject();
        },
        true);
    FileOpen(nullptr, "Pecat", {{"*.bmp", "*.bmp"}}, dir.filePath("pecat.bmp").toStdString());
    EXPECT_EQ(filter, "*.bmp (*.bmp)");
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(selected, QStringList{dir.filePath("pecat.bmp")});
}

// While a ScopedFileDialogAnswer lives, FileDialog and its wrappers pass the full request to its
// function and show nothing. Leaving its scope removes it, so the real dialog appears again.
TEST(FileDialog, AnAnswerTakesThePlaceOfTheDialogWhileInstalled) {
    FileDialogRequest seen;
    int calls = 0;
    {
        ScopedFileDialogAnswer answer([&](const FileDialogRequest& r) {
            seen = r;
            ++calls;
            return std::vector<std::string>{"/tmp/a.bmp", "/tmp/b.bmp"};
        });
        QWidget parent;
        FileDialogRequest r;
        r.parent = &parent;
        r.title = "Naslov";
        r.filters = {{"*.bmp", "*.bmp"}};
        r.multiple = true;
        EXPECT_EQ(FileDialog(r), (std::vector<std::string>{"/tmp/a.bmp", "/tmp/b.bmp"}));
        EXPECT_EQ(seen.parent, &parent);
        EXPECT_EQ(seen.title, "Naslov");
        ASSERT_EQ(seen.filters.size(), 1u);
        EXPECT_EQ(seen.filters[0].mask, "*.bmp");
        EXPECT_TRUE(seen.multiple);
        EXPECT_EQ(FileSaveAs(nullptr, "Snimi", {}), "/tmp/a.bmp");  // the first of a choice
        // The request built by FileSaveAs carries Mode::Save, so the answer can tell saving from
        // opening.
        EXPECT_EQ(seen.mode, FileDialogRequest::Mode::Save);
    }
    // Both calls made inside the scope reached the answer, and the call after the scope does not.
    EXPECT_EQ(calls, 2);
    // Removed again: the real dialog shows (and is cancelled here).
    vt::ModalScript script;
    script.Key(Qt::Key_Escape);
    EXPECT_EQ(FileOpen(nullptr, "Stvarni", {}), "");
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Stvarni");
}
