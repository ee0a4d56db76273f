// The text entry field: picture functions while typing, Length, padding, callbacks.
#include <QApplication>

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/keys.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/controls/teditstring.h"

using namespace platform;
using vido::TEditString;

// Each row types one key into "ab" with the caret at the end. It checks whether HandleKey hands
// the key on and what text is left. "@N" takes only digits, "@A" refuses digits but takes '-', and
// "@!" turns letters into capitals, 'č' included. Code 31 is refused under a picture but handed on
// with an empty picture, and "@N@A" refuses both a digit and a letter.
TEST(TEditString, KeyFilterByPicture) {
    struct Case {
        const char* picture;
        int code;
        bool isChar;
        // isChar marks the code as a typed character rather than a key code, so K_BS removes the
        // 'b' while code 31 sent as a non-character is never inserted.
        bool handedOn;
        const char* after;  // typed into "ab" with the caret at the end
    } cases[] = {
        {"@N", '7', true, true, "ab7"},    {"@N", 'x', true, false, "ab"},
        {"@N", ' ', true, false, "ab"},    {"@N", '-', true, false, "ab"},
        {"@N", '.', true, false, "ab"},    {"@N", 0x161, true, false, "ab"},  // š
        {"@N", 31, false, false, "ab"},    {"@N", K_BS, false, true, "a"},
        {"@N", K_TAB, false, true, "ab"},  {"@N", K_ESC, false, true, "ab"},
        {"@N", K_LEFT, false, true, "ab"}, {"@N", K_DEL, false, true, "ab"},
        {"@A", '7', true, false, "ab"},    {"@A", 'x', true, true, "abx"},
        {"@A", '-', true, true, "ab-"},    {"@!", 'x', true, true, "abX"},
        {"@!", 0x10D, true, true, "abČ"},  // č
        {"@!", 0x111, true, true, "abĐ"},  // đ
        {"@!", 0x17E, true, true, "abŽ"},  // ž
        {"@!", '5', true, true, "ab5"},    {"@!", K_HOME, false, true, "ab"},
        {"@N@A", '5', true, false, "ab"},  {"@N@A", 'q', true, false, "ab"},
        {"!", 'x', true, true, "abx"},  // no "@": no effect
        {"", 0x161, true, true, "abš"},    {"", 31, false, true, "ab"},
    };
    for (const auto& c : cases) {
        TEditString f;
        f.Picture = c.picture;
        f.Create();
        f.setText("ab");
        f.setCursorPosition(2);
        // The picture and key code are streamed into each failure so the failing row can be found
        // in the table.
        EXPECT_EQ(f.HandleKey(c.code, c.isChar), c.handedOn) << c.picture << " key " << c.code;
        EXPECT_EQ(f.text().toStdString(), c.after) << c.picture << " key " << c.code;
    }
}

// Under "@!" the caret keys still work. HOME goes to 0, DEL removes the character under the caret
// ("abc" becomes "bc"), and END lands at 2, the new length.
TEST(TEditString, CaretKeysUnderCapitals) {
    TEditString f;
    f.Picture = "@!";
    f.Create();
    f.setText("abc");
    f.setCursorPosition(3);
    f.HandleKey(K_HOME, false);
    EXPECT_EQ(f.cursorPosition(), 0);
    f.HandleKey(K_DEL, false);
    EXPECT_EQ(f.text(), "bc");
    f.HandleKey(K_END, false);
    EXPECT_EQ(f.cursorPosition(), 2);
}

// With Length 10 the eleventh letter is refused. GetData and Buffer drop the leading spaces of "
// ab " and pad the rest to ten: "ab" plus eight spaces.
TEST(TEditString, LengthLimitsTypingAndPads) {
    TEditString f;
    f.Length = 10;
    f.Create();
    for (char c : std::string("abcdefghijk")) f.HandleKey(c, true);
    EXPECT_EQ(f.text(), "abcdefghij");  // the eleventh is not taken
    f.setText("  ab ");
    EXPECT_EQ(f.GetData(), "ab        ");
    EXPECT_EQ(f.Buffer(), "ab        ");
    // The second argument replaces Length, so all fifteen characters are kept; a full field then
    // refuses 'z', while a three-letter text still takes it.
    f.SetData(rt::Value("abcdefghijklmno"), 15);  // a new length
    EXPECT_EQ(f.GetData(), "abcdefghijklmno");
    f.HandleKey('z', true);
    EXPECT_EQ(f.text(), "abcdefghijklmno");
    f.setText("abc");
    f.setCursorPosition(3);
    f.HandleKey('z', true);
    EXPECT_EQ(f.text(), "abcz");
}

// SetData shows the text with its spaces. Gaining the focus trims it and selects it all. Leaving
// with Tab gives capitals padded to Length: "ŠIŠA" plus six spaces, passed once to Valid.
TEST(TEditString, SetDataShowsTheTextAsGivenCapitalsOnLeaving) {
    vt::FocusHost host;
    auto* a = new TEditString(&host.window, {10, 200}, {200, 20});
    auto* b = new TEditString(&host.window, {10, 150}, {200, 20});
    a->Picture = "@!";
    a->Length = 10;
    std::vector<std::string> valid;
    // Valid records every value it is called with and accepts each by returning true.
    a->Valid = [&](const rt::Value& v, QWidget*) {
        valid.push_back(v.Text());
        return true;
    };
    a->Create();
    b->Create();
    a->SetData(rt::Value("  šiša "));
    EXPECT_EQ(a->text(), "  šiša ");  // unchanged
    host.Show();
    a->setFocus();
    vt::Pump(5);
    EXPECT_EQ(a->text(), "šiša");  // trimmed, all selected
    EXPECT_EQ(a->selectedText(), "šiša");
    SendKey(a, K_TAB);
    vt::Pump(5);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(a->text(), "ŠIŠA      ");
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_EQ(valid[0], "ŠIŠA      ");
}

// KeyBoard receives keys after the picture has changed them, so 'q' arrives as 'Q'. Enter is
// reported while the field still has the focus, and only afterwards does the focus reach b.
TEST(TEditString, CallbackSeesEnterBeforeTheFocusMoves) {
    vt::FocusHost host;
    auto* a = new TEditString(&host.window, {10, 200}, {200, 20});
    auto* b = new TEditString(&host.window, {10, 150}, {200, 20});
    a->Picture = "@!";
    a->Create();
    b->Create();
    std::vector<int> keys;
    bool focusedAtEnter = false;
    a->KeyBoard = [&](int k, QWidget* w) {  // may be set after Create
        keys.push_back(k);
        if (k == K_ENTER) focusedAtEnter = w->hasFocus();
    };
    host.Show();
    a->setFocus();
    vt::Pump(5);
    SendKey(a, 'q');
    SendKey(a, K_ENTER);
    vt::Pump(5);
    EXPECT_EQ(keys, (std::vector<int>{'Q', K_ENTER}));
    EXPECT_TRUE(focusedAtEnter);
    EXPECT_TRUE(b->hasFocus());
    // No Length is set here, and GetData pads "Q" to 30 characters: 1 + 29 spaces.
    EXPECT_EQ(a->GetData(), "Q" + std::string(29, ' '));
}

// Pasting into a text field passes its picture rules as typing does: "@N" keeps the digits,
// "@!" gives capitals, and the length still limits it.
TEST(TEditString, PasteFollowsThePictureRules) {
    // Each case gives a picture, a length, the clipboard text and the expected field. With "@N"
    // and length 5, the digits of "8600-1234567" are kept and cut to "86001". With "@!", tab and
    // newline are dropped, leaving nine capitals.
    struct Case {
        const char* picture;
        long length;
        const char* text;
        const char* after;
    } cases[] = {{"@N", 13, "ABC 12-x", "12"},
                 {"@N", 5, "8600-1234567", "86001"},
                 {"@!", 10, "čaša\tmleka\n", "ČAŠAMLEKA"},
                 {"", 30, "Šljivovica", "Šljivovica"}};
    // Every case is pasted once with Ctrl+V and once with Shift+Insert.
    for (bool shiftIns : {false, true}) {
        for (const auto& c : cases) {
            // Each case builds its own host and field, so no text is left over from the previous
            // paste.
            vt::FocusHost host;
            auto* f = new TEditString(&host.window, {10, 200}, {200, 20});
            f->Picture = c.picture;
            f->Length = c.length;
            f->Create();
            host.Show();
            f->setFocus();
            vt::Pump(5);
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            if (shiftIns) QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
            else QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(f->text().toStdString(), c.after) << c.text;
        }
    }
}
