#pragma once
// The filter strip the receipt list and the cash-desk summary share: "own documents only"
// with the cashier list, "today only" with the period pickers, and the fiscal filter keys.
// The filter state itself lives in the screen's statement parameters (Kasir, StampOd,
// StampDo, Fp); the controls are read only when the screen applies them.

#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "runtime/date.h"

class QCheckBox;
class QWidget;

namespace platform {
class Dialog;
}
namespace relata {
class DataSet;
}

namespace vido {

class TDatePicker;
class TDsBrowse;
class TDsListBox;
class TIcon;
class TQuery;

// "YYYY-MM-DD HH:MM:SS" of a date and a "HH:MM:SS" time.
std::string Stamp(const rt::Date& date, const std::string& time);
// The fiscal filter a key sets: Alt+F 1 (fiscalised), Alt+N 0 (not), Alt+S -1 (all).
std::optional<int> FiscalFilterOfKey(int key);
// The logged-in user's code without its blanks.
std::string OwnCashier();

// The cashier list's statement: every user but the hidden one, "** Svi Kasiri" first.
extern const char* const kCashierList;

class DocFilter {
public:
    QCheckBox* ChkMoji = nullptr;
    TDsListBox* LstKasiri = nullptr;
    QCheckBox* ChkDanasnji = nullptr;
    TDatePicker* EdtDatumOd = nullptr;
    TDatePicker* EdtVremeOd = nullptr;
    TDatePicker* EdtDatumDo = nullptr;
    TDatePicker* EdtVremeDo = nullptr;

    // Ticked: the cashier list is locked.
    void SamoMoji(bool check);
    // Ticked: the four period pickers are locked.
    void SamoDanasnji(bool check);

protected:
    // The statement's starting filter: firm and register of the settings, the own cashier,
    // today from 00:00:00 to 23:59:59, fiscalised documents only.
    static void InitParams(TQuery& qry);
    // The strip's controls, each at its lower-left position.
    void NewMoji(QWidget* parent, const char* caption, QPoint pos, QSize size);
    void NewKasiri(QWidget* parent, QPoint pos, QSize size);
    void NewDanasnji(QWidget* parent, QPoint pos, QSize size);
    // Date above time; `today` puts today's date in the date picker.
    void NewPeriodStart(QWidget* parent, QPoint pos, QSize size, bool today);
    void NewPeriodEnd(QWidget* parent, QPoint pos, QSize size, bool today);
    // The own entry chosen in the loaded list, the day's times, both boxes ticked.
    void LoadFilter();
    // StampOd and StampDo from the boxes and pickers; today is read now.
    void ApplyPeriod(TQuery& qry) const;
    // The screens' own keys: Esc closes `dialog`; Alt+F, Alt+N and Alt+S set Fp and run
    // `reload`, every other parameter kept as last applied. True: the key was one of them.
    static bool FilterKey(int key, platform::Dialog& dialog, TQuery& qry,
                          const std::function<void()>& reload);

private:
    TDatePicker* NewPicker(QWidget* parent, const char* type, QPoint pos, QSize size);
};

// The money columns of every loaded row added up into the grid's footers; the data set goes
// back to its first row.
void FooterTotals(relata::DataSet& ds, TDsBrowse& brw, std::initializer_list<const char*> columns);

// A 32 by 32 tool icon of the program's resources; a click runs `click`.
TIcon* StripIcon(QWidget* parent, int resource, QPoint pos, std::function<void()> click);

// Hands every key pressed anywhere in `dialog` (its own window, not its pop-ups) to `key`
// first; a key it takes (returns true) goes no further.
class DialogKeys : public QObject {
public:
    DialogKeys(QWidget* dialog, std::function<bool(int)> key);
    ~DialogKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* dialog_;
    std::function<bool(int)> key_;
};

}  // namespace vido
