// The receipt progress window: its layout, the font it always adds, and bars that are
// painted while no events are dispatched, and the keyboard handed back before it goes.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "vido/controls/tprogbar.h"
#include "vido/fiscal/tfpprodaja.h"

namespace {

using vido::TFpProdaja;
using vido::TProgBar;

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

std::string Bar(TProgBar* b) {
    return std::to_string(b->GetMin().Int()) + ".." + std::to_string(b->GetMax().Int()) + "@" +
           std::to_string(b->EditBuffer().Int());
}

TEST(TFpProdaja, LayoutTopDownLabelBarLabelBarLabelBar) {
    TFpProdaja w;
    EXPECT_EQ(w.windowTitle(), "Prodaja");
    EXPECT_FALSE(w.isVisible());
    const std::vector<std::pair<QWidget*, QPoint>> places = {
        {w.LblArt, {8, 136}},  {w.PBarArt, {8, 112}}, {w.LblCene, {8, 84}},
        {w.PBarCene, {8, 60}}, {w.LblProd, {8, 32}},  {w.PBarProd, {8, 8}}};
    for (const auto& [c, pos] : places) {
        EXPECT_EQ(platform::CurrentPos(c), pos);
        EXPECT_EQ(c->size(), QSize(200, 20));
    }
    EXPECT_EQ(w.LblArt->text(), "Otvaranje artikala u FP-u");
    EXPECT_EQ(w.LblCene->text(), "Sinhronizacija cena sa FP-om");
    EXPECT_EQ(w.LblProd->text(), "Prodaja");
    EXPECT_TRUE(w.LblProd->font().bold());
}

TEST(TFpProdaja, AlwaysAddsArial) {
    const QFont arial = platform::FontOf("8.Arial");
    TFpProdaja plain;
    TFpProdaja given(nullptr, TFpProdaja::kPos, TFpProdaja::kSize,
                     {{vido::XBP_PP_COMPOUNDNAME, rt::Value("12.Courier New")}});
    EXPECT_EQ(plain.font().family(), arial.family());
    EXPECT_EQ(given.font().family(), arial.family());
    EXPECT_EQ(given.font().pointSizeF(), arial.pointSizeF());
}

TEST(TFpProdaja, StagesMoveTheirBarsAndPaintAtOnce) {
    QWidget owner;
    owner.show();
    QPointer<TFpProdaja> w = TFpProdaja::Open(&owner);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->frameGeometry().center().x() / 10, platform::DesktopSize().width() / 2 / 10);

    // A stage without rows leaves its bar alone; one line runs 0..1 and ends at 1.
    TFpProdaja::Stage(w->PBarCene, 0);
    EXPECT_EQ(Bar(w->PBarCene), "0..100@0");
    PaintCounter counter;
    w->PBarProd->installEventFilter(&counter);
    TFpProdaja::Stage(w->PBarProd, 1);
    TFpProdaja::Advance(w->PBarProd, 1);
    EXPECT_EQ(Bar(w->PBarProd), "0..1@1");
    EXPECT_GE(counter.paints, 2);  // no event loop ran in between

    // The holder deletes the window, or notices that its owner took it along.
    {
        vido::FpProgress progress(&owner);
        QPointer<TFpProdaja> held = progress.get();
        progress.Close();
        EXPECT_FALSE(held);
    }
    {
        auto* other = new QWidget;
        vido::FpProgress progress(other);
        delete other;
        EXPECT_FALSE(progress.get());
    }
    delete w.data();
}

// What was the active window when the watched window went.
struct ActiveAtHide : QObject {
    QPointer<QWidget> active;
    bool hidden = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide && !hidden) {
            hidden = true;
            active = QApplication::activeWindow();
        }
        return false;
    }
};

// The window system hands the keyboard over only on request: the window under the progress
// window has it before that one goes, never no window in between (a scanner's key lost).
TEST(TFpProdaja, TheWindowUnderItHasTheKeyboardBeforeItGoes) {
    QWidget owner;
    auto* field = new QLineEdit(&owner);
    owner.show();
    owner.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    ActiveAtHide seen;
    {
        vido::FpProgress progress(&owner);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == progress.get(); }));
        progress->installEventFilter(&seen);
        progress.Close();
    }
    ASSERT_TRUE(seen.hidden);
    EXPECT_EQ(seen.active.data(), &owner);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

}  // namespace
