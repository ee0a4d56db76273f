/*
 * Builds the receipt's entry texts: QuantityTexts formats a quantity and uses QuantityThousandths
 * to measure what its five-character tail dropped, LineEntry wraps one text with its PLU, and
 * PaymentEntries turns the four amounts into payment entries.
 */
#include "vido/fiscal/comtrade/comtradereceipt.h"

#include <cstdio>

#include "runtime/text.h"

namespace vido::comtrade {

// "12.345" or "00.25" in thousandths.
long long QuantityThousandths(std::string_view text) {
    long long whole = 0, frac = 0;
    int decimals = -1;
    for (char c : text) {
        if (c == '.') {
            decimals = 0;
        } else if (decimals < 0) {
            whole = whole * 10 + (c - '0');
        } else {
            frac = frac * 10 + (c - '0');
            ++decimals;
        }
    }
    // Scales the fraction to thousandths: "2.5" gives 5, then 500; a text with no point leaves
    // decimals at -1 and the fraction at 0.
    for (; decimals >= 0 && decimals < 3; ++decimals) frac *= 10;
    return whole * 1000 + frac;
}

std::optional<std::vector<std::string>> QuantityTexts(long long thousandths) {
    if (thousandths < 0 || thousandths >= kQuantityLimit) return std::nullopt;
    char field[32];
    // The whole part is padded to six characters, so the text is ten long before its trailing zero
    // decimals are cut.
    std::snprintf(field, sizeof field, "%6lld.%03lld", thousandths / 1000, thousandths % 1000);
    std::string text = field;
    if (text.ends_with(".000")) text.resize(6);
    else if (text.ends_with("00")) text.resize(8);
    else if (text.ends_with("0")) text.resize(9);
    const std::string kept = rt::StrTran(rt::Right(text, 5), " ", "");
    std::vector<std::string> texts;
    // For 12345 the kept text is "2.345" (2345), so the remaining 10000 goes first as "10".
    if (QuantityThousandths(kept) < thousandths)
        texts.push_back(std::to_string((thousandths - QuantityThousandths(kept)) / 1000));
    texts.push_back(kept);
    return texts;
}

std::string LineEntry(const std::string& quantity, long long plu) {
    return "<Plu kol=\"" + quantity + "\">" + std::to_string(plu) + "</Plu>";
}

std::vector<std::string> PaymentEntries(rt::Money cash, rt::Money cheque, rt::Money transfer,
                                        rt::Money card) {
    const std::pair<rt::Money, const char*> parts[] = {
        {cash, "1"}, {cheque, "2"}, {transfer, "2"}, {card, "3"}};
    std::vector<std::string> entries;
    for (const auto& [amount, kind] : parts)
        if (amount > rt::Money())
            entries.push_back("<Vrsta kol=\"" + amount.Text() + "\">" + kind + "</Vrsta>");
    return entries;
}

}  // namespace vido::comtrade
