/*
 * A dialog shows a printout in a fixed-pitch text field that wraps its lines, with an Ok button
 * above it. ShowNfDokument creates the dialog, centres it, fills it through SetData and runs it
 * modally with Ok as the starting control. It then deletes the dialog and hands the focus back to
 * the owner's window.
 */
#include "vido/fiscal/nonfiscal/nfdokument.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "vido/controls/dialoglook.h"

namespace vido {

NfDokument::NfDokument(QWidget* owner) : platform::Dialog(owner, kDialogFlags) {
    SetDialogLook(this, "NfDokument", {0, 0}, kSize, {});

    Mle = new QPlainTextEdit(this);
    platform::SetCompoundFont(Mle, "10.Courier New CE");
    platform::SetBackground(Mle, platform::SYSCLR_ENTRYFIELD);
    // No horizontal scrolling: long lines wrap at the field's edge.
    Mle->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Mle->setTabChangesFocus(true);
    platform::SetPosAndSize(Mle, {4, 36}, {268, 400});

    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    platform::SetCompoundFont(BtnOk, "8.MS Sans Serif Bold");
    BtnOk->setAutoDefault(false);
    platform::SetPosAndSize(BtnOk, {80, 4}, {100, 24});
    // Ok ends the modal run with MRESULT_CANCEL, and no other result is set here, so a caller gets
    // nothing back from this window.
    connect(BtnOk, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    setTabOrder(Mle, BtnOk);
}

void NfDokument::SetData(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The printout arrives with CR LF ends; turning each into LF leaves exactly one line break per
    // line in the field.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Mle->setPlainText(s);
}

void ShowNfDokument(QWidget* owner, const std::string& text) {
    // The owner is held in a QPointer because it may go away during the modal run; the focus is
    // given back only if it still exists.
    QPointer<QWidget> back = owner;
    QPointer<NfDokument> dlg = new NfDokument(owner);
    CenterOnScreen(dlg);
    dlg->SetData(text);
    dlg->ShowModal(dlg->BtnOk);
    // The dialog is deleted right after the modal run returns, through the raw pointer the
    // QPointer holds.
    delete dlg.data();
    // The owner's window takes the focus back where it had it (its entry field).
    if (back) platform::SetAppFocus(back->focusWidget() ? back->focusWidget() : back.data());
}

}  // namespace vido
