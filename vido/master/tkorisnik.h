#pragma once
// "Korisnici": the register's users but the database's reserved row, added and corrected
// through the user editor and deleted here. The list re-reads itself only after the
// editor has saved.

#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TIcon;
class TKorEdit;
class TQuery;

class TKorisnik : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{0, 0};
    static constexpr QSize kSize{433, 254};

    // parent: the desktop. The font "8.Arial" is always added to pp.
    explicit TKorisnik(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                       PresParams pp = {}, bool visible = false);

    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;
    TIcon* IcoAdd = nullptr;
    TIcon* IcoUpd = nullptr;
    TIcon* IcoDel = nullptr;

    TKorisnik* Create();
    void KorAdd();
    void KorUpd();
    void KorDel();

private:
    TIcon* Icon(int y, int picture, const char* tip, std::function<void()> action);
    void FitGrid();
    // Shows the editor; true when it saved.
    bool Edit(TKorEdit* editor);
    void Reload(long recNo, bool bottom);
};

// The sale window's "Baza korisnika": the list over owner, modal, the grid focused first.
void OpenKorisnici(QWidget* owner);

}  // namespace vido
