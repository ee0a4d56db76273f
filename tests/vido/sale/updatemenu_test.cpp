// The options menu's "Update" runs the web update check on the maker's host.
#include <gtest/gtest.h>

#include "tests/support/messagerecorder.h"
#include "tests/vido/sale/sale_fixture.h"
#include "tests/vido/shell/update_fixture.h"
#include "vido/controls/timagemenu.h"
#include "vido/shell/settings.h"

namespace {

// Adds nothing to the sale fixture; its Open() supplies the window whose Opcije menu is searched
// below.
class UpdateMenu : public vt::SaleTest {};

TEST_F(UpdateMenu, UpdateChecksTheMakersHostAndSaysWhenThereIsNothingNew) {
    vt::UpdateSite site;
    site.UsePath();
    // Only this path is served, with an empty object as the answer, which the first case expects
    // to be reported as having nothing new.
    site.Serve("/UpdateFileList.php?dir=Brevant%5C2.0", "{}");
    vt::MessageRecorder messages;
    vido::TMain& w = Open();
    // The menu item never looks dead: without a usable host it says why nothing was asked.
    struct Case {
        const char* name;
        std::string host;
        std::vector<std::string> asked;
        const char* told;
    } cases[] = {
        {"the maker's host",
         vido::Settings().UpdateHost(),
         {"/UpdateFileList.php?dir=Brevant%5C2.0"},
         "Nema novih nadogradnji za vasu verziju programa."},
        {"no host set", "", {}, "Server za nadogradnju programa nije podesen."},
        {"a host in the clear",
         "http://127.0.0.1:9",
         {},
         "Server za nadogradnju programa mora imati https adresu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vido::Settings().SetValue(vido::Settings::kUpdateHost, QString::fromStdString(c.host));
        // The site keeps every path asked across cases, so the count taken here lets the check
        // below look only at this case's requests.
        const std::size_t before = site.Targets().size();
        messages.Clear();
        bool ran = false;
        // Items are numbered from 1 up to and including ItemCount. Every item captioned Update
        // that has an action is run, and ran only proves that at least one exists.
        for (int i = 1; i <= w.Opcije->ItemCount(); ++i) {
            const auto& item = w.Opcije->GetItem(i);
            // The caption is optional, so an item without one compares as an empty string and is
            // passed over.
            if (item.caption.value_or("") == "Update" && item.action) {
                item.action();
                ran = true;
            }
        }
        ASSERT_TRUE(ran);
        const std::vector<std::string> targets = site.Targets();
        EXPECT_EQ(std::vector<std::string>(targets.begin() + long(before), targets.end()), c.asked);
        // Exactly one message even when nothing is requested, so a missing or plain-http host
        // still tells the user why.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, c.told);
        EXPECT_EQ(messages.Messages()[0].title, "Paznja");
    }
}

}  // namespace
