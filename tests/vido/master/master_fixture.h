#pragma once
// A test database on the program's default connection (as the fiscal tests prepare it),
// with helpers for articles and barcodes and a record of the statements sent.

#include <string>
#include <vector>

#include "relata/globals.h"
#include "tests/vido/fiscal/fiscal_fixture.h"

class MasterDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        oPg->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }

    // An article by id, code and name (price 10, tax group 1, active).
    void Art(const std::string& id, const std::string& code, const std::string& naziv) {
        Exec("insert into artikli (sifra, orgsifra, naziv, tarifa, cena) values ('" + id + "', '" +
             code + "', '" + naziv + "', 1, 10)");
    }
    void Bcd(const std::string& id, const std::string& barkod, bool active) {
        Exec("insert into artikli_barkod (sifra, barkod, status) values ('" + id + "', '" + barkod +
             "', " + (active ? "true" : "false") + ")");
    }
    // The article's barcodes as "barkod:status" in barcode order.
    std::string Barcodes(const std::string& id) {
        return Scalar(
            "select coalesce(string_agg(trim(barkod) || ':' || status::text, ' ' order by barkod), "
            "'') from artikli_barkod where sifra = '" +
            id + "'");
    }

    std::vector<std::string> sent;
};
