#pragma once
// A test database with the program's default connection on it, as the program prepares
// its session, and a recorder for the plain message boxes.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>

#include "platform/gui/keys.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"

namespace vt {

// Types text key by key, Serbian letters too (QTest's own typing knows only ASCII).
inline void TypeText(QWidget* w, const QString& text) {
    for (char32_t c : text.toUcs4()) {
        const platform::QtKey k = platform::QtKeyOf(int(c), true);
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(k.key), k.text, k.mods);
    }
}

class SetupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        vido::DBESYS();
        ASSERT_TRUE(oPg->Connect(ConnInfo())) << oPg->ErrorMessage();
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;"));
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(nullptr));
        boxes.Clear();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        if (oPg) oPg->DisConnect();
        oPg.reset();
        DbTest::TearDown();
    }

    // Messages shown so far, "title|text" each, joined by "\n".
    std::string Shown() const {
        std::string out;
        for (const auto& m : boxes.Messages())
            out += (out.empty() ? "" : "\n") + m.title + "|" + m.text;
        return out;
    }

    MessageRecorder boxes;
};

}  // namespace vt
