#include "vido/fiscal/dp25/tfpdp25.h"

#include "platform/serial/serial.h"
#include "vido/controls/talert.h"
#include "vido/fiscal/dp25/dp25profile.h"
#include "vido/fiscal/framed/framedsettings.h"

namespace vido {

TFpDp25::TFpDp25() : TFpGaleb(dp25::Profile()) {}

std::pair<rt::Date, std::string> TFpDp25::Vreme(const rt::Date& date, const std::string& time) {
    return {date, time};
}

bool TFpDp25::Status(const rt::Value& arg) {
    if (arg.IsNil()) return true;
    return TFpGaleb::Status(arg);
}

std::string TFpDp25::FormatTxt(const std::string& text, const std::string& from,
                               const std::string& to, const std::string& caseMode) {
    std::string out = TFpGaleb::FormatTxt(text, from, to, caseMode);
    // A name from the master server must not end a frame early at the device.
    if (from == framed::kCp852)
        for (char& c : out)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

void TFpDp25::Send(const std::string& frame) {
    platform::serial::COM_SFLUSH(nCom);
    TFpGaleb::Send(frame);
}

bool TFpDp25::SumsMissingAccepted() {
    // Without the sums the stored report would show a day without takings.
    return ALERTBOX(nullptr, "Paznja",
                    "Iznosi dana nisu procitani sa uredjaja.;Uraditi dnevni izvestaj bez njih ?",
                    {"Ne", "Da"}) == 2;
}

std::string TFpDp25::Password() { return framed::FpSetting(kPasswordKey, kDefaultPassword); }

}  // namespace vido
