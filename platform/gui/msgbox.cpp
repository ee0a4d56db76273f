#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/gui/app.h"
#include "platform/gui/fonts.h"

namespace platform {

namespace {
constexpr int kTitleBarButtons = 120;  // the icon and the close, maximise and minimise boxes
}

namespace {

void ShowBox(const std::string& text, const std::string& title, const QFont* textFont) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    QWidget* owner = AppWindow() ? AppWindow() : QApplication::activeWindow();
    QWidget* focus = SetAppFocus();
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), t, QMessageBox::NoButton,
                    owner);
    box.addButton("OK", QMessageBox::AcceptRole);
    box.setTextFormat(Qt::PlainText);
    if (textFont)
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) label->setFont(*textFont);
    // A short text would make the box narrower than its title, which the window manager then
    // cuts to "P...": room for the title and the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int room = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    if (focus) SetAppFocus(focus);
}

}  // namespace

void MsgBox(const std::string& text, const std::string& title) { ShowBox(text, title, nullptr); }

void PrintoutBox(const std::string& text, const std::string& title) {
    if (!dynamic_cast<QtUiHost*>(rt::CurrentUiHost())) {
        rt::MsgBox(text, title);
        return;
    }
    const QFont fixed = FontOf("10.Courier New CE");
    ShowBox(text, title, &fixed);
}

void QtUiHost::MsgBox(const std::string& text, const std::string& title) {
    // A message shown during a wait must not keep the wait cursor over its button.
    bool waiting = waitDepth_ > 0;
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    platform::MsgBox(text, title);
    if (waiting) QApplication::restoreOverrideCursor();
}

void QtUiHost::WaitPointer(bool on) {
    if (on) {
        ++waitDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0) {
        --waitDepth_;
        QApplication::restoreOverrideCursor();
    }
}

QtUiHost* InstallQtUiHost() {
    static QtUiHost host;
    rt::InstallUiHost(&host);
    return &host;
}

}  // namespace platform
