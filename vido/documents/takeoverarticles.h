#pragma once
// Before a master document is taken over: every line must name an article this register
// sells, or the receipt would hold a line the fiscal device cannot print.

#include <string>
#include <vector>

namespace relata {
class DataSet;
}

namespace vido {

// The lines (columns rbroj, id, sifra, naziv) whose id is empty or not in the local
// artikli, each as "Stavka <rbroj>: <sifra> <naziv>"; empty when every line has its article. A
// failed look-up lists every line.
std::vector<std::string> LinesWithoutArticle(relata::DataSet& lines);

// True when LinesWithoutArticle is empty; otherwise shows the lines in a message box.
bool TakeOverArticlesKnown(relata::DataSet& lines);

}  // namespace vido
