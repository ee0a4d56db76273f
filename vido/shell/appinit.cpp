/*
 * Compares two registry keys against fixed value tables and, when the user picks the first button
 * ("Da") of a question, rewrites the whole table. The regional table is checked on each start
 * unless the setting skips it; the border table is checked only on systems newer than XP, and
 * rewriting it is followed by a notice and a log-off request.
 */
#include "vido/shell/appinit.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/msgbox.h"
#include "vido/controls/talert.h"
#include "vido/data/tregistry.h"
#include "vido/shell/settings.h"
#include "vido/shell/winapi.h"
#include "vido/shell/winversion.h"

namespace vido {

namespace {

using Required = std::vector<std::pair<const char*, const char*>>;

const char* const kInternational = "HKEY_CURRENT_USER\\Control Panel\\International";
const char* const kWindowMetrics = "HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics";

const Required kRegional = {
    {"sDate", "."},
    {"sTime", ":"},
    {"sDecimal", "."},
    {"sThousand", ","},
    {"sList", ";"},
    {"sShortDate", "dd.MM.yyyy"},
    {"sLongDate", "dd.MM.yyyy"},
    {"sTimeFormat", "HH:mm:ss"},
};
const Required kBorders = {{"BorderWidth", "0"}, {"PaddedBorderWidth", "0"}};

// Values that are missing or differ from the required text.
int CountWrong(const char* key, const Required& required) {
    auto reg = TRegistry::New(key);
    int wrong = 0;
    for (const auto& [name, want] : required) {
        // A value that is missing or not text counts as wrong as well, so an absent sList adds
        // one.
        rt::Value v = reg->GetValue(name);
        if (!v.IsText() || v.Text() != want) ++wrong;
    }
    reg->Destroy();
    return wrong;
}

void WriteAll(const char* key, const Required& required) {
    auto reg = TRegistry::New(key);
    // Every value of the table is written, including the ones that were already right.
    for (const auto& [name, want] : required) reg->SetValue(name, rt::Value(want));
    reg->Destroy();
}

}  // namespace

void APPINIT() {
    if (Settings().SkipRegionalCheck()) return;

    if (CountWrong(kInternational, kRegional) > 0 &&
        ALERTBOX(nullptr, "Paznja",
                 "Vasa regionalna podesavanja ne odgovaraju zahtevima aplikacije.;"
                 "Zelite li da aplikacija podesi paramere?",
                 {"Da", "Ne"}, 12) == 1)
        WriteAll(kInternational, kRegional);

    // NewerThanXp is tested first, so older systems neither read the metrics key nor see the
    // question.
    if (NewerThanXp() && CountWrong(kWindowMetrics, kBorders) > 0 &&
        ALERTBOX(nullptr, "Pažnja",
                 "Trenutne postavke okvira prozora ne zadovoljavaju potrebe aplikacije.;"
                 "Želite li da aplikacija podesi paramere?",
                 {"Da", "Ne"}, 12) == 1) {
        WriteAll(kWindowMetrics, kBorders);
        platform::MsgBox("Aplikacija će Vas odjaviti sa sistema.", "Pažnja");
        APIEXITWINDOWS("LogOff");  // not done here: the request fails and start-up goes on
    }
}

}  // namespace vido
