// "Sinhronizuj": the firm's and the shop's data from the master server.
#include <QCheckBox>

#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/controlvalue.h"
#include "vido/setup/postavkasinhro.h"
#include "vido/setup/tpostavka.h"

namespace vido {

// Collects what is typed in Opšte and Matična baza. in.pass is filled last because SinhroPassword
// receives the partly filled in along with stored_.
SinhroInput TPostavka::TypedMaster() const {
    SinhroInput in;
    in.klijent = EdtPosKli->text().toStdString();
    in.pos = EdtPosId->text().toStdString();
    in.host = EdtMbHost->text().toStdString();
    in.db = EdtMbDb->text().toStdString();
    in.user = EdtMbUser->text().toStdString();
    in.pass = SinhroPassword(EdtMbPass->text().toStdString(), in, stored_);
    in.version = LstMbVerzija->GetData();
    return in;
}

// When SinhroNeedsTypedPassword says the empty or kept password will not do, it warns, puts the
// cursor in Pass and does not connect.
void TPostavka::Sinhro() {
    const SinhroInput in = TypedMaster();
    if (SinhroNeedsTypedPassword(EdtMbPass->text().toStdString(), in, stored_)) {
        rt::MsgBox("Za ovaj master server lozinku morate uneti !", "Paznja");
        EdtMbPass->setFocus();
        return;
    }
    const SinhroResult r = RunSinhro(in);
    // r.row is dereferenced only on Done; every other outcome shows the message SinhroMessage
    // gives for it.
    if (r.outcome == SinhroOutcome::Done) ShowTransferred(*r.row);
    else rt::MsgBox(SinhroMessage(r.outcome), "Paznja");
}

void TPostavka::ShowTransferred(const TType& row) {
    // "Klijent ID" keeps what was typed: the closing save writes it over the master's code.
    const std::pair<QWidget*, const char*> fields[] = {
        {EdtFrmPib, "kli_pib"},       {EdtFrmNaziv, "kli_naziv"}, {EdtFrmAdresa, "kli_adresa"},
        {EdtFrmMesto, "kli_mesto"},   {EdtFrmMb, "kli_mb"},       {EdtFrmSd, "kli_sd"},
        {ChkFrmPdv, "kli_obveznik"},  {EdtObjId, "obj_sifra"},    {EdtObjNaziv, "obj_naziv"},
        {EdtObjAdresa, "obj_adresa"}, {EdtObjMesto, "obj_mesto"}, {EdtObjSifarnik, "obj_maska"}};
    // Each listed control takes the row's value of its column through SetControlValue; the fields
    // not listed keep what they show.
    for (const auto& [control, column] : fields) SetControlValue(control, row.Get(column));
    // StateBox ties ApplyCaption only to clicks, so the PDV caption is refreshed here from the
    // value just set.
    ApplyCaption(ChkFrmPdv);
}

}  // namespace vido
