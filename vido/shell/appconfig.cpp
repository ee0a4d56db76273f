/*
 * Loads the register's settings row: APPCONFIG first makes sure postavka has a row, inserting the
 * placeholder when none is found, then reads it back and either fills SysPos or runs the first-run
 * dialog made by the installed factory.
 */
#include "vido/shell/appconfig.h"

#include "relata/pgquery.h"
#include "vido/shell/appsys.h"
#include "vido/shell/hooks.h"

namespace vido {

namespace {

PostavkaDialogFactory& Factory() {
    static PostavkaDialogFactory factory;
    return factory;
}

// False when no factory is installed or it makes no dialog; otherwise the dialog's own Ok() after
// its modal run decides.
bool FirstRunDialog() {
    if (!Factory()) return false;
    std::unique_ptr<PostavkaDialog> dialog = Factory()();
    if (!dialog) return false;
    dialog->Create();
    dialog->CenterControl();
    dialog->ShowModal();
    return dialog->Ok();
}

}  // namespace

const HookEntry kPostavkaDialogFactoryHook("SetPostavkaDialogFactory",
                                           [] { return bool(Factory()); });

void SetPostavkaDialogFactory(PostavkaDialogFactory factory) { Factory() = std::move(factory); }

bool APPCONFIG() {
    bool result = false;

    auto present = relata::PGUSE(nullptr, "select true from postavka;");
    if (!present || !present->Exist())
        relata::PGEXEC(
            nullptr,
            "insert into postavka (kli_sifra,obj_sifra,pos_sifra) values ('***','***','***');");
    relata::PGCLOSE(present);

    auto row = relata::PGUSE(nullptr, "select * from postavka;");
    if (!row || !row->Exist()) {
        relata::PGCLOSE(row);
        return false;
    }
    const bool placeholder = row->Get("kli_sifra").Text() == "***" ||
                             row->Get("obj_sifra").Text() == "***" ||
                             row->Get("pos_sifra").Text() == "***";
    if (placeholder) {
        result = FirstRunDialog();
    } else {
        // SysPos is created here only when nothing has made it yet, so the row has a record to
        // land in.
        if (!SysPos) SysPos = TType::New();
        SysPos->SetData(row->GetData());
        result = true;
    }
    relata::PGCLOSE(row);
    return result;
}

}  // namespace vido
