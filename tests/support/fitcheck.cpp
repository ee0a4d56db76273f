/*
 * Finds widget texts that do not fit the room their widget gives them, and checks where Tab moves
 * focus in a dialog. ClippedTexts walks a widget and its descendants visible to it, measures each
 * label, line edit, button and table heading in its font against the rectangle the style leaves
 * for text, and reports each misfit as one line. TabChain presses Tab or Shift+Tab on the focused
 * widget and records where focus lands; TabRound and GridTabProblems build on it. Each press is
 * followed by processEvents so the focus move has happened before it is read.
 */
#include "tests/support/fitcheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QtTest/QTest>

namespace vt {

namespace {

// Width and height the text needs in font f, lines broken at "\n".
QSize Needed(const QFont& f, const QString& text) {
    const QFontMetrics fm(f);
    // The width is the widest line and the height is one line height per line: "ab\ncdef" needs
    // the width of "cdef" and two line heights.
    int w = 0;
    const QStringList lines = text.split('\n');
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    return {w, fm.height() * int(lines.size())};
}

std::string Describe(const QWidget* w, const QString& text, QSize need, QSize room) {
    return std::string(w->metaObject()->className()) + " '" + text.toStdString() + "' " +
           std::to_string(need.width()) + "x" + std::to_string(need.height()) + " in " +
           std::to_string(room.width()) + "x" + std::to_string(room.height());
}

void Check(const QWidget* w, const QString& text, QRect room, std::vector<std::string>& out) {
    // Empty text is never reported.
    if (text.isEmpty()) return;
    const QSize need = Needed(w->font(), text);
    // Going over in either direction is enough to report the text.
    if (need.width() > room.width() || need.height() > room.height())
        out.push_back(Describe(w, text, need, room.size()));
}

QRect LineEditRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    // Without a frame the line width is 0, so the frame takes none of the contents rect.
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    return e->style()
        ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
        .marginsRemoved(e->textMargins())
        .adjusted(2, 0, -2, 0);  // the line edit's own gap beside its text
}

QRect ButtonRoom(const QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    // A check box or a radio button draws its text beside its indicator.
    const QStyle::SubElement room = qobject_cast<const QCheckBox*>(b) ? QStyle::SE_CheckBoxContents
                                    : qobject_cast<const QRadioButton*>(b)
                                        ? QStyle::SE_RadioButtonContents
                                        : QStyle::SE_PushButtonContents;
    return b->style()->subElementRect(room, &opt, b);
}

void CheckHeadings(const QTableView* t, std::vector<std::string>& out) {
    const QHeaderView* h = t->horizontalHeader();
    if (!h || h->isHidden() || !t->model()) return;
    // The header margin sits on both sides of the text, so it is counted twice.
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        const QString text = t->model()->headerData(i, Qt::Horizontal).toString();
        QFont f = h->font();
        const QVariant own = t->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
        // A font the model gives for the heading replaces the header's own font.
        if (own.canConvert<QFont>()) f = own.value<QFont>();
        const QSize need = Needed(f, text);
        const int room = h->sectionSize(i) - margin;
        // Only the width is checked; the heading's height is not.
        if (need.width() > room)
            out.push_back("heading '" + text.toStdString() + "' " + std::to_string(need.width()) +
                          " in " + std::to_string(room));
    }
}

}  // namespace

std::vector<std::string> ClippedTexts(QWidget* root) {
    std::vector<std::string> out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        // The root is checked even when hidden; any other widget is checked only when visible
        // relative to the root.
        if (w != root && !w->isVisibleTo(root)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Word-wrapped labels reflow their text, and labels with a pixmap are passed over.
            if (l->wordWrap() || !l->pixmap().isNull()) continue;
            const int m = l->margin();
            Check(l, l->text(), l->contentsRect().adjusted(m, m, -m, -m), out);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Skips a line edit whose parent's parent is an item view, as a cell editor placed in
            // the view's viewport is.
            if (e->parent() && qobject_cast<QAbstractItemView*>(e->parent()->parent())) continue;
            Check(e, e->text(), LineEditRoom(e), out);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Mnemonic markers are not drawn, so they are not measured.
            Check(b, b->text().remove('&'), ButtonRoom(b), out);
        } else if (auto* t = qobject_cast<QTableView*>(w)) {
            CheckHeadings(t, out);
        }
    }
    return out;
}

std::vector<QWidget*> TabChain(int presses, bool backwards) {
    std::vector<QWidget*> out;
    for (int i = 0; i < presses; ++i) {
        QWidget* f = QApplication::focusWidget();
        // With no focus widget the chain ends early and holds fewer entries than presses.
        if (!f) break;
        QTest::keyClick(f, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        out.push_back(QApplication::focusWidget());
    }
    return out;
}

std::vector<QWidget*> TabRound(QWidget* start, int maxPresses) {
    start->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> out;
    for (int i = 0; i < maxPresses; ++i) {
        const std::vector<QWidget*> step = TabChain(1);
        if (step.empty()) break;
        out.push_back(step[0]);
        // A full round ends with start as its last entry; otherwise it stops after maxPresses.
        if (step[0] == start) break;
    }
    return out;
}

std::string GridTabProblems(QWidget* dialog, QWidget* grid) {
    const std::vector<QWidget*> round = TabRound(grid);
    if (round.empty() || round.front() == grid) return "Tab stays in the grid";
    if (!dialog->isAncestorOf(round.front())) return "Tab leaves the dialog";
    if (round.back() != grid) return "Tab does not come round to the grid";
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Moves focus out of the grid, so that exactly one Shift+Tab must land back on the grid.
    TabChain(1);
    if (TabChain(1, true) != std::vector<QWidget*>{grid}) return "Shift+Tab does not come back";
    // Empty: no problem found.
    return "";
}

}  // namespace vt
