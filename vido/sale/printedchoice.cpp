/*
 * Asks the cashier which beginning of the receipt the fiscal device completed, showing the
 * receipt's lines with running totals beside the choice buttons. TPrintedChoice builds the grid,
 * sizes itself within the screen and records the index of the button pressed; ChoosePrinted runs
 * it modally, restores the application focus and maps the index back to a NotePrinted. Enter is
 * swallowed both in the dialog and on every button, so only a click or Space on a button answers.
 * Any result other than OK gives no choice.
 */
#include "vido/sale/printedchoice.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "vido/controls/dialoglook.h"

namespace vido {

const char* const kPrintedQuestion = "Koji racun je FP zavrsio ?";

namespace {

// A name read as one row, whatever it holds: no markup, no line break.
QLabel* PlainLabel(const std::string& text, Qt::Alignment align = Qt::AlignLeft) {
    // Carriage returns and line feeds become spaces and the text is shown as plain text, so a name
    // cannot break a row or be read as markup.
    QString t = QString::fromStdString(text);
    t.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(t);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// The amount as a number trimmed by NTRIM.
std::string Amount(rt::Money m) { return rt::NTRIM(m.ToNumber()); }

constexpr int kNameWidth = 220;  // pixels; a longer name is cut with an ellipsis

// How the question is answered without a mouse.
constexpr const char* kKeysHint =
    "Tasteri: Tab i Shift+Tab prelaze na sledece ili prethodno dugme, Razmak ga pritiska, Esc "
    "ostavlja odluku za kasnije. Enter ne bira nista.";

// The button that Space would press stands out.
constexpr const char* kFocusLook =
    "QPushButton:focus { border: 3px solid #1040c0; background-color: #ffe680; "
    "font-weight: bold; }";

}  // namespace

std::string TPrintedChoice::Caption(const NotePrinted& b) {
    // 0 lines gives "Nista", 1 gives "Stavka 1", 4 gives "Stavke 1-4".
    if (b.lines == 0) return "Nista";
    return b.lines == 1 ? "Stavka 1" : "Stavke 1-" + std::to_string(b.lines);
}

TPrintedChoice::TPrintedChoice(QWidget* owner, const std::string& header,
                               const std::vector<BeginningLine>& lines,
                               const std::vector<NotePrinted>& choices)
    : platform::Dialog(owner, kDialogFlags) {
    SetDialogLook(this, "Paznja", QSize(560, 300), {});
    auto* outer = new QVBoxLayout(this);
    auto* top = new QLabel;
    top->setTextFormat(Qt::PlainText);
    top->setText(QString::fromStdString(header));  // the header's own lines stay
    top->setWordWrap(true);
    outer->addWidget(top);

    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(12);
    const char* heads[] = {"", "Artikal", "Kolicina x cena", "Iznos", "Ukupno", ""};
    for (int c = 0; c < 6; ++c) grid->addWidget(PlainLabel(heads[c]), 0, c);
    // "Nista" (nothing printed), when offered, comes first.
    std::size_t next = 0;
    // Choices are walked once with a single index, so they are placed in the order given by their
    // line counts; a zero-line choice gets a button only in first place.
    if (next < choices.size() && choices[next].lines == 0) {
        grid->addWidget(Choice(next, choices[next]), 1, 5);
        ++next;
    }
    const QFontMetrics fm(font());
    // running holds the sum through the current line for the Ukupno column.
    rt::Money running;
    // described collects a plain-text copy of everything shown, set as the modalText property.
    QString described = QString::fromStdString(header);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = int(i) + 2;
        running += lines[i].Amount();
        const QString name = QString::fromStdString(lines[i].naziv)
                                 .replace(QChar('\r'), QChar(' '))
                                 .replace(QChar('\n'), QChar(' '));
        QLabel* nameLabel = PlainLabel("");
        // A name wider than kNameWidth pixels is cut with an ellipsis; the full name is in the
        // tooltip.
        nameLabel->setText(fm.elidedText(name, Qt::ElideRight, kNameWidth));
        nameLabel->setToolTip(name);
        const std::string qty =
            rt::NTRIM(rt::Number(lines[i].kol, 3)) + " x " + Amount(lines[i].cena);
        grid->addWidget(PlainLabel(std::to_string(i + 1) + ".", Qt::AlignRight), row, 0);
        grid->addWidget(nameLabel, row, 1);
        grid->addWidget(PlainLabel(qty, Qt::AlignRight), row, 2);
        grid->addWidget(PlainLabel(Amount(lines[i].Amount()), Qt::AlignRight), row, 3);
        grid->addWidget(PlainLabel(Amount(running), Qt::AlignRight), row, 4);
        described += "\n" + QString::number(i + 1) + ". " + name + " " +
                     QString::fromStdString(qty) + " = " +
                     QString::fromStdString(Amount(lines[i].Amount()));
        // The beginning that ends with this line, if the device can have printed it.
        while (next < choices.size() && choices[next].lines <= i + 1) {
            if (choices[next].lines == i + 1) grid->addWidget(Choice(next, choices[next]), row, 5);
            ++next;
        }
    }
    // A beginning past the lines read now (they changed since): still offered, at the end.
    for (; next < choices.size(); ++next)
        grid->addWidget(Choice(next, choices[next]), int(lines.size()) + 2, 5);
    grid->setColumnStretch(1, 1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(table);
    scroll->setWidgetResizable(true);
    // The scroll area can take the focus, which the constructor gives it at its end.
    scroll->setFocusPolicy(Qt::StrongFocus);
    outer->addWidget(scroll, 1);
    QLabel* question = PlainLabel(std::string(kPrintedQuestion) +
                                  "  Zavrsen racun na traci ima iznos UKUPNO i placanje; bez "
                                  "njih izaberite Nista.");
    outer->addWidget(question);
    QLabel* keys = PlainLabel(kKeysHint);
    outer->addWidget(keys);
    described += "\n" + QString::fromUtf8(kPrintedQuestion) + "\n" + QString::fromUtf8(kKeysHint);
    setProperty("modalText", described);

    // As large as the lines need, within the screen the owner is on.
    const QScreen* on =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen an 800 x 600 area is assumed.
    const QRect screen = on ? on->availableGeometry() : QRect(0, 0, 800, 600);
    // The width adds the vertical scroll bar and 40 pixels to the table; the height adds the three
    // labels and 66 pixels.
    const QSize want =
        table->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width() + 40,
                                  top->sizeHint().height() + question->sizeHint().height() +
                                      keys->sizeHint().height() + 66);
    // The program is laid out for 800 x 600: the question fits that too.
    resize(std::min({want.width(), screen.width() - 20, 780}),
           std::min({want.height(), screen.height() - 40, 560}));
    // Centred in the available area, offset by its top-left corner.
    move(platform::CenterPos(size(), screen.size()) + screen.topLeft());
    // Nothing pressed by a key typed before the cashier looked: the focus is on the lines.
    scroll->setFocus();
}

QPushButton* TPrintedChoice::Choice(std::size_t index, const NotePrinted& b) {
    auto* button = new QPushButton(QString::fromStdString(Caption(b)));
    button->setStyleSheet(kFocusLook);
    // Neither auto-default nor default, so Enter never presses this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    // Only the index is kept; ChoosePrinted looks the choice up afterwards.
    connect(button, &QPushButton::clicked, this, [this, index] {
        chosen_ = index;
        SetModalResult(platform::MRESULT_OK);
    });
    return button;
}

bool TPrintedChoice::eventFilter(QObject* watched, QEvent* e) {
    // No button becomes the one Enter presses, whatever has the focus.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true drops the key before the button sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    if (e->type() == QEvent::FocusIn)
        if (auto* b = qobject_cast<QPushButton*>(watched)) b->setDefault(false);
    return platform::Dialog::eventFilter(watched, e);
}

void TPrintedChoice::keyPressEvent(QKeyEvent* e) {
    // Enter reaching the dialog itself is accepted and dropped, so the base dialog never handles
    // it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

std::optional<NotePrinted> ChoosePrinted(QWidget* owner, const std::string& header,
                                         const std::vector<BeginningLine>& lines,
                                         const std::vector<NotePrinted>& choices) {
    // The focus held before the dialog is kept in a QPointer, which becomes null if that widget is
    // destroyed meanwhile; it is restored only when it still exists.
    QPointer<QWidget> focus = platform::SetAppFocus();
    std::optional<std::size_t> chosen;
    {
        // The dialog lives in its own block, so it is destroyed before the focus is restored.
        TPrintedChoice dialog(owner, header, lines, choices);
        if (dialog.ShowModal() == platform::MRESULT_OK) chosen = dialog.Chosen();
    }
    if (focus) platform::SetAppFocus(focus);
    // An index outside the choices gives no choice, as does a result other than OK.
    if (!chosen || *chosen >= choices.size()) return std::nullopt;
    return choices[*chosen];
}

}  // namespace vido
