/*
 * Builds and runs the settings dialog. The constructor makes the seven groups, binds each control
 * through fields_ to a column of the row and to a save parameter, and registers state captions in
 * captions_. OnFormLoad copies the stored row into the controls, keeps the master server's login
 * aside and records the fiscal device. Closing the window runs Kraj, which saves Params(), may
 * offer to empty the device-article mirror, and sets Ok only for a complete row. The master check
 * box decides which groups take input.
 */
#include "vido/setup/tpostavka.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include "platform/gui/fonts.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/controlvalue.h"
#include "vido/setup/fpmirror.h"

namespace vido {

namespace {

// Hidden while its state changes, so the frame repaints.
void Switch(TBoxGroup* group, bool enabled) {
    group->hide();
    group->setEnabled(enabled);
    group->show();
}

}  // namespace

TPostavka::TPostavka(QWidget* owner)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
    setWindowTitle("Postavka");
    platform::SetCompoundFont(this, "8.Arial");
    setFixedSize(kClientSize);
    MakeOpste();
    MakeFirma();
    MakeObjekat();
    MakeMb();
    MakeFp();
    MakeFpComm();
    MakeNf();
    // Captions are applied here so each box shows its state before a row loads. OnFormLoad applies
    // them again after loading.
    for (const auto& c : captions_) ApplyCaption(c.box);
    connect(ChkPosMb, &QCheckBox::clicked, this, [this] { SetPosMb(); });
    LstFpDriver->ItemSelected = [this](QComboBox*) { FpModelChosen(); };
    connect(BtnMbSinhro, &QPushButton::clicked, this, [this] { Sinhro(); });
    connect(BtnObjLogo, &QPushButton::clicked, this, [this] { LoadLogo(); });
    connect(BtnObjPotpis, &QPushButton::clicked, this, [this] { LoadPecat(); });
}

TPostavka* TPostavka::Create() {
    OnFormLoad();
    return this;
}

void TPostavka::OnFormLoad() {
    // Without a row, every control keeps the default it was built with.
    if (auto row = ReadPostavka()) {
        for (const auto& f : fields_) SetControlValue(f.control, row->Get(f.column));
        stored_.host = row->Get("master_host").ToText();
        stored_.db = row->Get("master_db").ToText();
        stored_.user = row->Get("master_user").ToText();
        stored_.pass = row->Get("master_pass").ToText();
    }
    // An empty field keeps the stored password: the dialog opens before any login.
    EdtMbPass->clear();
    // This is recorded after the fields are filled, so OfferEmptyMirror reacts only to a device
    // that was changed in this dialog.
    loadedDevice_ = FpDevice();
    for (const auto& c : captions_) ApplyCaption(c.box);
    // This runs last so the enabled groups follow the loaded check box.
    SetPosMb();
}

void TPostavka::SetPosMb() {
    const bool master = ChkPosMb->isChecked();
    ChkPosPers->setEnabled(master);
    Switch(GrpMb, master);
    Switch(GrpFirma, !master);
    Switch(GrpObjekat, !master);
}

void TPostavka::ApplyCaption(QCheckBox* box) {
    // A box that is not in captions_ keeps its text.
    for (const auto& c : captions_)
        if (c.box == box) box->setText(QString::fromUtf8(box->isChecked() ? c.ticked : c.clear));
}

void TPostavka::FpModelChosen() {
    // Choosing a model overwrites the communication controls with the model's values from the
    // list's extra columns 1 to 5.
    SetControlValue(LstFpType, LstFpDriver->GetExtra(1));
    SetControlValue(LstFpSpeed, LstFpDriver->GetExtra(2));
    SetControlValue(EdtFpPort, LstFpDriver->GetExtra(3));
    SetControlValue(EdtFpIp, LstFpDriver->GetExtra(4));
    SetControlValue(EdtFpFile, LstFpDriver->GetExtra(5));
}

PostavkaParams TPostavka::Params() const {
    PostavkaParams params;
    for (const auto& f : fields_) {
        // The device file is kept as typed, only without blanks around it.
        rt::Value v = f.control == EdtFpFile
                          ? rt::Value(rt::AllTrim(EdtFpFile->text().toStdString()))
                      : f.control == EdtMbPass ? rt::Value(TypedMaster().pass)
                                               : ControlValue(f.control);
        params.emplace_back(f.param, v);
    }
    return params;
}

std::string TPostavka::FpDevice() const {
    // The string is four lines: model, file, address and port. Changing any one of them makes it
    // differ from loadedDevice_.
    return ControlValue(LstFpDriver).ToText() + "\n" +
           rt::AllTrim(EdtFpFile->text().toStdString()) + "\n" +
           rt::AllTrim(EdtFpIp->text().toStdString()) + "\n" + std::to_string(EdtFpPort->value());
}

void TPostavka::OfferEmptyMirror() {
    const std::string device = FpDevice();
    // loadedDevice_ is updated before the question, so saving the same device again asks nothing.
    if (device == loadedDevice_) return;
    loadedDevice_ = device;
    // There is nothing to offer when the mirror is already empty.
    if (!FpMirrorFilled()) return;
    QPointer<TPostavka> self(this);
    const int answer =
        ALERTBOX(this, "Paznja",
                 "Fiskalni uredjaj je promenjen.;Artikli upisani u prethodni uredjaj "
                 "(Fp-Artikli) ne vaze za novi.;Obrisati ih iz spiska ?",
                 {"Ne", "Da"}, 12);
    // The alert runs its own loop, during which the dialog may be destroyed. self is checked
    // before the mirror is emptied.
    if (self && answer == 2) EmptyFpMirror();
}

void TPostavka::Kraj() {
    // The row is saved first. The mirror question follows only when the save did not fail, whether
    // the row is complete or not.
    const PostavkaSaved saved = SavePostavka(Params());
    // The device's articles belong to the device stored before; the new one starts empty.
    if (saved != PostavkaSaved::Failed) {
        QPointer<TPostavka> self(this);
        OfferEmptyMirror();
        // Kraj stops here if the dialog was destroyed during the question.
        if (!self) return;
    }
    switch (saved) {
        case PostavkaSaved::Failed: rt::MsgBox("Postavka neuspesno upisana.", "Paznja"); break;
        case PostavkaSaved::Incomplete:
            rt::MsgBox("Konfiguracioni podaci nisu kompletni !", "Paznja");
            break;
        // Only a complete row sets Ok. An incomplete one shows the warning and leaves Ok false.
        case PostavkaSaved::Complete: Ok = true; break;
    }
}

void TPostavka::closeEvent(QCloseEvent* e) {
    // Only the close of the shown window saves; a hidden dialog has already been saved.
    if (isVisible()) {
        QPointer<TPostavka> self(this);
        Kraj();
        // The dialog may be gone after the boxes Kraj shows, and then the base handler must not
        // run.
        if (!self) return;
    }
    platform::Dialog::closeEvent(e);
}

void TPostavka::keyPressEvent(QKeyEvent* e) {
    // Esc does not close the dialog: only closing the window saves and leaves.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

}  // namespace vido
