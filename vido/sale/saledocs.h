#pragma once
// The query of the open receipt's lines (the document numbers are in the shell).

#include <memory>
#include <string>

#include "vido/shell/docnumbers.h"

namespace vido {

class TQuery;

// The open receipt's lines: rbroj, sifra, naziv, jm, kol, cena, iznos, oid; parameters
// KLIJENT and DOKID.
std::shared_ptr<TQuery> LinesQuery(const std::string& kid, const std::string& dokId);

}  // namespace vido
