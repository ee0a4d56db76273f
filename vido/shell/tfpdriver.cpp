/*
 * Supplies the base behaviour of the fiscal-device drivers and the registry that creates them by
 * class name. Operations a device may lack tell the cashier through Unsupported and return their
 * failure value. The receipt-tracking queries answer instead with neutral "cannot tell" values and
 * show no message. The registry is a single map keyed by the trimmed, upper-cased class name, so
 * RegisterFpDriver must run for a class before NewFpDriver can find it. FpRacunResult and
 * FpStoppedText build and read the pair list that Racun returns.
 */
#include "vido/shell/tfpdriver.h"

#include <map>

#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"

namespace vido {

namespace {

// The function-local static is created on its first call, so registering and lookup share one map.
// Each entry holds the trimmed display name and the factory.
std::map<std::string, std::pair<std::string, FpFactory>>& Registry() {
    static std::map<std::string, std::pair<std::string, FpFactory>> registry;
    return registry;
}

// " tfpgaleb " and "TFpGaleb" both give the key "TFPGALEB".
std::string Key(const std::string& name) { return rt::Upper(rt::AllTrim(name)); }

}  // namespace

void TFpDriver::Unsupported(const std::string& operation) const {
    rt::MsgBox("Uredjaj " + ClassName() + " ne podrzava operaciju " + operation + ".", "Paznja");
}

bool TFpDriver::PluWithin(long long plu, long long max) const {
    // The range is inclusive at both ends; 0 and negative numbers are always refused.
    if (plu >= 1 && plu <= max) return true;
    rt::MsgBox("Broj artikla " + std::to_string(plu) + " nije u opsegu brojeva koje uredjaj " +
                   ClassName() + " prima (1 do " + std::to_string(max) +
                   "). Uredjaju nije poslato nista.",
               "Paznja");
    return false;
}

// The default reports that no receipt is open, with a default-constructed amount.
std::pair<bool, rt::Money> TFpDriver::RacunInfo() { return {false, rt::Money()}; }

long long TFpDriver::ReceiptMark(const std::string&) { return -1; }

FpLastReceipt FpLastReceiptOf(FpPrinted printed, rt::Money amount) {
    // Only Yes carries the amount as finished and No carries a default amount; Unknown, Open and
    // Silent leave finished empty.
    if (printed == FpPrinted::Yes) return {printed, amount};
    if (printed == FpPrinted::No) return {printed, rt::Money()};
    return {printed};
}

// The default-constructed answer is Unknown, with no figures.
FpLastReceipt TFpDriver::LastReceipt(long long, rt::Money) { return {}; }

bool TFpDriver::ResumeReceipt(const std::string&) { return false; }

bool TFpDriver::RacunPlati(rt::Money) {
    Unsupported("RacunPlati");
    return false;
}

// Returns success without doing anything, so a device with no display never draws a warning.
bool TFpDriver::Poruka(const std::string&, const std::string&) { return true; }

void TFpDriver::Tekst(const std::vector<std::string>& lines) {
    // An empty list stays silent, so callers may always call it.
    if (!lines.empty()) Unsupported("Tekst");
}

bool TFpDriver::Izvestaj(QWidget*, const std::string&, const rt::Date&, const rt::Date&) {
    Unsupported("Izvestaj");
    return false;
}

bool TFpDriver::Letnje() {
    Unsupported("Letnje");
    return false;
}

bool TFpDriver::Zimsko() {
    Unsupported("Zimsko");
    return false;
}

bool TFpDriver::Fioka() {
    Unsupported("Fioka");
    return false;
}

bool TFpDriver::Papir(int) {
    Unsupported("Papir");
    return false;
}

rt::Value TFpDriver::Depozit(rt::Money) {
    Unsupported("Depozit");
    return false;
}

bool TFpDriver::Status(const rt::Value&) {
    Unsupported("Status");
    return false;
}

bool TFpDriver::ArtikalTest() {
    Unsupported("ArtikalTest");
    return false;
}

bool TFpDriver::ArtikalBrisi(long long, const std::string&) {
    Unsupported("ArtikalBrisi");
    return false;
}

void TFpDriver::ArtikleCitaj(FpArticleScreen&) { Unsupported("ArtikleCitaj"); }

rt::Value TFpDriver::ArtikleBrisi() {
    Unsupported("ArtikleBrisi");
    return false;
}

void RegisterFpDriver(const std::string& className, FpFactory factory) {
    // Registering the same name again, in any case, replaces the earlier entry; the stored name
    // keeps its case.
    Registry()[Key(className)] = {rt::AllTrim(className), std::move(factory)};
}

std::unique_ptr<TFpDriver> NewFpDriver(const std::string& className) {
    auto it = Registry().find(Key(className));
    // A registered entry with an empty factory also gives null.
    if (it == Registry().end() || !it->second.second) return nullptr;
    return it->second.second();
}

std::unique_ptr<TFpDriver> NewFpDriver(const std::string& className, const FpArgs& args) {
    auto driver = NewFpDriver(className);
    // Init runs only when a driver was created; a null result passes through unchanged.
    if (driver) driver->Init(args);
    return driver;
}

rt::Value FpRacunResult(const TType& pay, bool completed, const std::string& stopped) {
    // The pairs are appended to a copy of the record's data, so pay itself is unchanged.
    rt::Value pairs = pay.GetData();
    pairs.Push(rt::Value::List({kFpCompleted, completed}));
    if (!stopped.empty()) pairs.Push(rt::Value::List({kFpStopped, stopped}));
    return pairs;
}

std::string FpStoppedText(const rt::Value& pairs) {
    if (!pairs.IsArray()) return "";
    // Indexing is 1-based here; items that are not arrays are skipped, and the name is
    // upper-cased, so any case of the name matches.
    for (std::size_t i = 1; i <= pairs.Size(); ++i) {
        rt::Value pair = pairs[i];
        if (pair.IsArray() && rt::Upper(pair[1].ToText()) == kFpStopped) return pair[2].ToText();
    }
    return "";
}

std::vector<std::string> FpDriverNames() {
    std::vector<std::string> names;
    // Names come out in the map's key order, sorted by upper-cased name, not in registration
    // order.
    for (const auto& [key, entry] : Registry()) names.push_back(entry.first);
    return names;
}

}  // namespace vido
