#pragma once
// The quantities the stock check shows for one article: the quantity sold on this register
// and not yet sent to the master (without a master: the local turnover not yet booked) and
// the stock the master holds for this shop, read by the settings row's configuration.

#include <memory>
#include <optional>
#include <string>

namespace relata {
class TRelata;
}

namespace vido {

struct StockFigures {
    // None: the statement failed, or found several stock rows for one key, or the master's
    // version defines no stock statement.
    std::optional<double> unsent;
    std::optional<double> server;
};

// id: the article's internal code (artikli.sifra). master: the stock check's own master
// connection, read only for the versions "1.500" and "2.000".
StockFigures ReadStockFigures(const std::shared_ptr<relata::TRelata>& master,
                              const std::string& id);

}  // namespace vido
