// The collection dialog's payment and info figures: each label read whole before its field.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/fitcheck.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/veresija_fixture.h"
#include "vido/controls/teditnumber.h"

namespace {

using VeresijaLooks = vt::VeresijaTest;

TEST_F(VeresijaLooks, LabelsEndBeforeTheirFields) {
    auto* d = OpenDialog();
    const std::pair<QLabel*, QWidget*> rows[] = {{d->LblGot, d->EdtGot}, {d->LblCek, d->EdtCek},
                                                 {d->LblKre, d->EdtKre}, {d->LblUku, d->InfUku},
                                                 {d->LblIzd, d->InfIzd}, {d->LblOst, d->InfOst}};
    for (const auto& [label, field] : rows) {
        const QFontMetrics fm(label->font());
        const int text = fm.horizontalAdvance(label->text());
        // Left-aligned text starts at the label's left edge, right-aligned ends at its right.
        const int end = label->alignment() & Qt::AlignRight ? label->geometry().right()
                                                            : label->geometry().left() + text;
        EXPECT_LE(text, label->contentsRect().width()) << label->text().toStdString();
        EXPECT_LT(end, field->geometry().left()) << label->text().toStdString();
        EXPECT_LE(field->geometry().right(), field->parentWidget()->width())
            << label->text().toStdString();
    }
    for (QWidget* g : {static_cast<QWidget*>(d->GrpNaplata), static_cast<QWidget*>(d->GrpInfo)})
        EXPECT_TRUE(vt::ClippedTexts(g).empty()) << testing::PrintToString(vt::ClippedTexts(g));
    vt::SaveScreenshot(d->GrpNaplata, "tnaplataveresije_naplata");
    vt::SaveScreenshot(d, "tnaplataveresije_looks");
}

}  // namespace
