/*
 * Runs the database's replication functions by hand and shows, for each kind of data, when it last
 * changed. Create sizes the rows to the dialog's font and builds two frames, receiving and
 * sending, and OnFormLoad reads all four stamps with one statement. Sinhro walks kSteps in their
 * fixed order, taking only the steps whose box is ticked; it runs each step's function, then that
 * step's own stamp statement, and paints the row's label with the outcome.
 */
#include "vido/documents/tsinhro.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "vido/controls/tboxgroup.h"
#include "vido/data/sysrecords.h"
#include "vido/documents/buyerparts.h"
#include "vido/shell/serverwait.h"

namespace vido {

namespace {

// One row with the latest stamp of articles, partners and users and of the replication entries
// marked done, in the order OnFormLoad shows them.
constexpr const char* kStamps =
    "select (select max(stamp) from artikli) as art_stamp, (select max(stamp) from partneri) "
    "as par_stamp, (select max(stamp) from korisnik) as kor_stamp, (select max(repl_stamp) "
    "from replikacija where repl_stt=true) as rac_stamp;";

// One kind of exchange: its check box and label as members of the dialog, the statement that runs
// it and the statement that reads its new stamp.
struct Step {
    QCheckBox* TSinhro::*box;
    QLabel* TSinhro::*info;
    const char* run;
    const char* stamp;
};

// The order here is the order of running. The "Akcija i Uslova" row has no entry, so ticking it
// runs nothing.
const Step kSteps[] = {
    {&TSinhro::LblArtCene, &TSinhro::InfArtCene, "select repl_recv_artikala('');",
     "select (select max(stamp) from artikli) as art_stamp;"},
    {&TSinhro::LblKupDoz, &TSinhro::InfKupDoz, "select repl_recv_partnera();",
     "select (select max(stamp) from partneri) as art_stamp;"},
    {&TSinhro::LblKorisnika, &TSinhro::InfKorisnika, "select repl_recv_korisnika();",
     "select (select max(stamp) from korisnik) as kor_stamp;"},
    {&TSinhro::LblPazar, &TSinhro::InfPazar, "select repl_send_racuna('');",
     "select (select max(repl_stamp) from replikacija where repl_stt=true) as rac_stamp;"},
};

// Columns of the first row as the library delivers them (a stamp as "dd.mm.yyyy hh:mm:ss",
// none as ""); empty when the statement failed or gave no row.
std::vector<QString> FirstRow(const char* sql, int columns) {
    // Columns count from 1. A failed or empty result leaves the vector empty, which callers test
    // by its size.
    std::vector<QString> out;
    auto res = relata::PGUSE(nullptr, sql);
    if (res && res->Exist())
        for (int c = 1; c <= columns; ++c)
            out.push_back(QString::fromStdString(res->FieldGet(long(c)).Text()));
    relata::PGCLOSE(res);
    return out;
}

constexpr const char* kCaptions[] = {"Artikala i Cena", "Kupaca i Dozvola", "Akcija i Uslova",
                                     "Korisnika", "Dnevnih promena"};

// Widths of a row's box and label that hold every caption and a stamp in the dialog's font,
// never less than designed.
QSize RowWidths(const QWidget* dialog) {
    // Each caption is measured on a throwaway check box in the dialog's font; at the designed
    // widths of 100 and 110 a frame is 230 wide.
    int box = 100;
    for (const char* caption : kCaptions) {
        QCheckBox probe(QString::fromUtf8(caption));
        probe.setFont(dialog->font());
        box = std::max(box, probe.sizeHint().width());
    }
    // The width of the sample stamp plus an 8-pixel margin.
    const int info =
        std::max(110, QFontMetrics(dialog->font()).horizontalAdvance("00.00.0000 00:00:00") + 8);
    return {box, info};
}

void Show(QLabel* info, long color, const QString& text) {
    platform::SetBackground(info, color);
    info->setText(text);
    info->repaint();  // seen while the next statement blocks
}

}  // namespace

TSinhro::TSinhro(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags) {
    SetDialogLook(this, "Sinhronizacija", size, std::move(pp));
    platform::SetPos(this, {471, 335});
}

QCheckBox* TSinhro::Row(TBoxGroup* group, const char* caption, int y, QLabel*& info) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), group);
    box->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(box, {8, y}, {rowWidths_.width(), 20});
    info = new QLabel(group);
    info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label starts 4 pixels right of the box, which begins 8 in from the frame's edge.
    platform::SetPosAndSize(info, {12 + rowWidths_.width(), y}, {rowWidths_.height(), 20});
    return box;
}

TSinhro* TSinhro::Create() {
    // A wider font than designed widens the frames and the dialog, never cuts a text.
    rowWidths_ = RowWidths(this);
    // Box, label and 20 pixels of margins: 230 at the designed widths, which fits the default 245
    // with 7 left for the dialog's frame.
    const int frame = std::max(230, rowWidths_.width() + rowWidths_.height() + 20);
    if (frame + 7 > width()) resize(frame + 7, height());
    const int width = DrawingAreaSize().width();
    // Both frames are centred in the drawing area. Positions count up from the bottom, so Prijem
    // sits above Slanje, which sits above the button.
    GrpPrijem = new TBoxGroup(this, {(width - frame) / 2, 116}, {frame, 120});
    GrpPrijem->setTitle("Prijem");
    LblArtCene = Row(GrpPrijem, kCaptions[0], 80, InfArtCene);
    LblKupDoz = Row(GrpPrijem, kCaptions[1], 56, InfKupDoz);
    LblAkcUsl = Row(GrpPrijem, kCaptions[2], 32, InfAkcUsl);
    LblKorisnika = Row(GrpPrijem, kCaptions[3], 8, InfKorisnika);
    GrpSlanje = new TBoxGroup(this, {(width - frame) / 2, 40}, {frame, 72});
    GrpSlanje->setTitle("Slanje");
    LblPazar = Row(GrpSlanje, kCaptions[4], 22, InfPazar);
    // Sending starts ticked; OnFormLoad may clear and lock it.
    LblPazar->setChecked(true);
    BtnSinhro = PushButton(this, "Sinhronizuj", "8.Arial", {(width - 100) / 2, 8}, {100, 24});
    connect(BtnSinhro, &QPushButton::clicked, this, [this] { Sinhro(); });
    OnFormLoad();
    return this;
}

void TSinhro::OnFormLoad() {
    const std::vector<QString> stamps = FirstRow(kStamps, 4);
    // Stamps are shown only when the statement gave all four columns; otherwise the labels stay
    // blank.
    if (stamps.size() == 4) {
        InfArtCene->setText(stamps[0]);
        InfKupDoz->setText(stamps[1]);
        InfKorisnika->setText(stamps[2]);
        InfPazar->setText(stamps[3]);
    }
    if (SysPos->Get("Master_Present").Bool() && SysPos->Get("Master_Persist").Bool()) {
        LblPazar->setChecked(false);
        LblPazar->setEnabled(false);
    }
}

void TSinhro::Sinhro() {
    // The ticked steps are collected before anything runs, in kSteps order.
    std::vector<const Step*> ticked;
    for (const Step& step : kSteps)
        if ((this->*step.box)->isChecked()) ticked.push_back(&step);
    QPointer<TSinhro> self(this);
    // Lives until Sinhro returns, so it spans every step.
    relata::LongerAnswerWait longer(nullptr, kLongWaitMs);
    for (const Step* step : ticked) {
        QLabel* info = this->*step->info;
        // Show repaints at once, since PGEXEC blocks until the function ends.
        Show(info, platform::CLR_BACKGROUND, "Sinhronizacija...");
        const bool ok = relata::PGEXEC(nullptr, step->run, true);
        if (!self) return;  // closed while the library's box was up
        // A failed step turns its row pink, and the remaining steps still run.
        if (!ok) {
            Show(info, platform::CLR_PINK, "Neuspesno");
            continue;
        }
        // Read as at opening, so one stamp is never shown two ways.
        const std::vector<QString> stamp = FirstRow(step->stamp, 1);
        // The stamp read ran a statement too, and the dialog may have closed during it.
        if (!self) return;
        // The first 19 characters, the "dd.mm.yyyy hh:mm:ss" form; a missing stamp shows an empty
        // cyan label.
        Show(info, platform::CLR_CYAN, stamp.empty() ? QString() : stamp[0].left(19));
    }
}

}  // namespace vido
