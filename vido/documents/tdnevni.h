#pragma once
// "Dnevni izvestaji": the stored daily reports, newest first, with the current report's
// takings by payment kind and its turnover by tax group.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/value.h"
#include "vido/controls/presparams.h"

class QLabel;
class QListWidget;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TQuery;

// "Gotovina    12,345.60": a 9-character label and the amount in "9,999,999.99".
std::string ReportEntry(const std::string& label, const rt::Value& amount);

class TDnevni : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{640, 480};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds the statement; runs nothing.
    explicit TDnevni(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    QLabel* LblDi = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;
    QLabel* LblPlacanja = nullptr;
    QListWidget* LstUpl = nullptr;
    QLabel* LblTarife = nullptr;
    QListWidget* LstTar = nullptr;

    // Creates the controls in tab order (the grid reads every report), then OnFormLoad.
    TDnevni* Create();
    void OnFormLoad() {}
    // Both lists from the current report.
    void Odaberi();
};

}  // namespace vido
