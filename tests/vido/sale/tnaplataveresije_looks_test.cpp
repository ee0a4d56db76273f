// The collection dialog's payment and info figures: each label read whole before its field.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/fitcheck.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/veresija_fixture.h"
#include "vido/controls/teditnumber.h"

namespace {

using VeresijaLooks = vt::VeresijaTest;

// Each label and its field are checked three ways. The label's text advance must fit its contents
// rect, which excludes frame and margins. Where the text ends must lie strictly left of the
// field's left edge. The field must stay inside its parent's width.
TEST_F(VeresijaLooks, LabelsEndBeforeTheirFields) {
    auto* d = OpenDialog();
    const std::pair<QLabel*, QWidget*> rows[] = {{d->LblGot, d->EdtGot}, {d->LblCek, d->EdtCek},
                                                 {d->LblKre, d->EdtKre}, {d->LblUku, d->InfUku},
                                                 {d->LblIzd, d->InfIzd}, {d->LblOst, d->InfOst}};
    for (const auto& [label, field] : rows) {
        const QFontMetrics fm(label->font());
        // horizontalAdvance measures the text in the label's own font, so a label given a smaller
        // or bolder font is measured as it is drawn.
        const int text = fm.horizontalAdvance(label->text());
        // Left-aligned text starts at the label's left edge, right-aligned ends at its right.
        const int end = label->alignment() & Qt::AlignRight ? label->geometry().right()
                                                            : label->geometry().left() + text;
        EXPECT_LE(text, label->contentsRect().width()) << label->text().toStdString();
        // Strictly less, because right() is the last pixel inside the label. A field whose left
        // edge sits at that same x would touch the text.
        EXPECT_LT(end, field->geometry().left()) << label->text().toStdString();
        EXPECT_LE(field->geometry().right(), field->parentWidget()->width())
            << label->text().toStdString();
    }
    // The casts give the braced list one element type. ClippedTexts is called a second time only
    // to print what was cut when the check fails.
    for (QWidget* g : {static_cast<QWidget*>(d->GrpNaplata), static_cast<QWidget*>(d->GrpInfo)})
        EXPECT_TRUE(vt::ClippedTexts(g).empty()) << testing::PrintToString(vt::ClippedTexts(g));
    // EXPECT failures do not stop the test, so these screenshots are saved even when a check above
    // failed, and can be inspected.
    vt::SaveScreenshot(d->GrpNaplata, "tnaplataveresije_naplata");
    vt::SaveScreenshot(d, "tnaplataveresije_looks");
}

// The chosen buyer reads whole under the "Odabrani kupac" caption: code, name, address and
// town broken into lines as the label breaks them, measured with the label's own font.
TEST_F(VeresijaLooks, TheChosenBuyerReadsWholeUnderTheCaption) {
    // This buyer's long name, address and town make the one case that has to wrap and shrink. The
    // other two cases use buyers already found by ChooseBuyer without an insert here.
    Exec(
        "insert into partneri (sifra, naziv, pib, mb, mesto, adresa) values ('00051', "
        "'Privredno društvo ŠUMADIJA PROMET export-import d.o.o.', '100000051', '07000051', "
        "'Kragujevac (Stanovo)', 'Bulevar kraljice Marije Karađorđević 123')");
    struct Case {
        const char* search;
        const char* shown;
        bool smaller;  // the font made smaller than the dialog's labels'
    } cases[] = {
        {"SUPER", "00042 SUPERMARKET d.o.o., Obrenovićeva 2, Niš", false},
        {"00051",
         "00051 Privredno društvo ŠUMADIJA PROMET export-import d.o.o., Bulevar kraljice "
         "Marije Karađorđević 123, Kragujevac (Stanovo)",
         true},
        {"Plus", "00041 Market Plus, Knez Mihailova 5, Beograd", false},
    };
    auto* d = OpenDialog();
    QLabel* l = d->LblOdabran;
    // The caption rectangle is asked of the style the way a QGroupBox paints itself: the option is
    // initialised from the box, carries its title, and has the label and frame subcontrols. The
    // buyer label must then start below caption.bottom().
    QStyleOptionGroupBox opt;
    opt.initFrom(d->GrpOdabran);
    opt.text = d->GrpOdabran->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect caption = d->GrpOdabran->style()->subControlRect(
        QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, d->GrpOdabran);
    for (const Case& c : cases) {
        ChooseBuyer(d, QString::fromUtf8(c.search));
        ASSERT_EQ(l->text(), QString::fromUtf8(c.shown));
        const QRect room = l->contentsRect();
        // The label's alignment plus TextWordWrap, when the label wraps, lays the text out as the
        // label does. Without the wrap flag, boundingRect would measure one long line wider than
        // the room.
        const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = QFontMetrics(l->font()).boundingRect(room, flags, l->text());
        EXPECT_LE(need.width(), room.width()) << c.search;
        EXPECT_LE(need.height(), room.height()) << c.search;
        // The size is held at 6 points or more. The smaller flag must match exactly, so the two
        // short buyers keep the same size as LblGot and only the long one shrinks.
        EXPECT_GE(l->font().pointSize(), 6) << c.search;
        EXPECT_EQ(l->font().pointSize() < d->LblGot->font().pointSize(), c.smaller) << c.search;
        EXPECT_GT(l->geometry().top(), caption.bottom()) << c.search;
        // The label must end at least two pixels above the group box's bottom edge.
        EXPECT_LE(l->geometry().bottom(), d->GrpOdabran->height() - 2) << c.search;
        vt::SaveScreenshot(d->GrpOdabran, QString("tnaplataveresije_kupac_") + c.search);
    }
    vt::SaveScreenshot(d, "tnaplataveresije_kupac");
}

}  // namespace
