#pragma once
// A sale window made of real widgets for the main loop's tests: a search field, a list as
// the receipt-lines grid, the clock labels and the lamps. Every operation is logged as
// "Name(argument);" into a shared text; onOperation runs inside it (to open a modal
// dialog, set ModalResult or close the window).

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "vido/shell/tsalewindow.h"

namespace vt {

struct SaleLog {
    std::string ops;
    std::string lamps;
    std::function<void(const std::string&)> onOperation;
    std::function<void()> onCreate;
};

class SaleDouble : public vido::TSaleWindow {
public:
    explicit SaleDouble(SaleLog& log) : log_(log), widget_(std::make_unique<QWidget>()) {
        widget_->setObjectName("sale");
        auto* box = new QVBoxLayout(widget_.get());
        edt_ = new QLineEdit(widget_.get());
        edt_->setObjectName("EdtPretraga");
        brw_ = new QListWidget(widget_.get());
        brw_->setObjectName("Brw");
        for (const char* line : {"Hleb", "Mleko", "Jaja", "Sir", "So"}) brw_->addItem(line);
        datum_ = new QLabel(widget_.get());
        vreme_ = new QLabel(widget_.get());
        for (QWidget* w : std::initializer_list<QWidget*>{edt_, brw_, datum_, vreme_})
            box->addWidget(w);
    }

    QWidget* Widget() override { return widget_.get(); }
    void Create() override {
        Op("Create", "");
        if (log_.onCreate) log_.onCreate();
    }
    void Destroy() override { Op("Destroy", ""); }
    void SetRx(bool on) override { log_.lamps += on ? "Rx1;" : "Rx0;"; }
    void SetTx(bool on) override { log_.lamps += on ? "Tx1;" : "Tx0;"; }
    void SetFrameState(int state) override {
        Op("SetFrameState", std::to_string(state));
        if (state == 1) widget_->showMinimized();
        if (state == 2) widget_->showMaximized();
        if (state == 3) widget_->showNormal();
    }
    QWidget* EdtPretraga() override { return edt_; }
    void ClearSearch() override { edt_->clear(); }
    QWidget* Brw() override { return brw_; }
    QLabel* LblDatum() override { return datum_; }
    QLabel* LblVreme() override { return vreme_; }

    void Racun(const std::string& mode) override { Op("Racun", mode); }
    void Storno() override { Op("Storno", ""); }
    void StornoSve() override { Op("StornoSve", ""); }
    void IncrPlus() override { Op("IncrPlus", ""); }
    void IncrMinus() override { Op("IncrMinus", ""); }
    void KolEdit() override { Op("KolEdit", ""); }
    void Stanje() override { Op("Stanje", ""); }
    void Blagajna() override { Op("Blagajna", ""); }
    void Racuni() override { Op("Racuni", ""); }
    void Operacije(const std::string& code) override { Op("Operacije", code); }
    void Popust() override { Op("Popust", ""); }

    QLineEdit* Search() { return edt_; }
    QListWidget* Grid() { return brw_; }

private:
    void Op(const std::string& name, const std::string& arg) {
        log_.ops += name + "(" + arg + ");";
        if (log_.onOperation) log_.onOperation(name);
    }

    SaleLog& log_;
    std::unique_ptr<QWidget> widget_;
    QLineEdit* edt_;
    QListWidget* brw_;
    QLabel* datum_;
    QLabel* vreme_;
};

// Installs a factory making SaleDouble windows over the log; the last one made is kept.
inline void InstallSaleDouble(SaleLog& log, SaleDouble** last = nullptr) {
    vido::SetSaleWindowFactory([&log, last](QWidget*) {
        auto w = std::make_unique<SaleDouble>(log);
        if (last) *last = w.get();
        return w;
    });
}

}  // namespace vt
