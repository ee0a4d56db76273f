// The options menu's "Update" runs the web update check on the maker's host.
#include <gtest/gtest.h>

#include "tests/support/messagerecorder.h"
#include "tests/vido/sale/sale_fixture.h"
#include "tests/vido/shell/update_fixture.h"
#include "vido/controls/timagemenu.h"

namespace {

class UpdateMenu : public vt::SaleTest {};

TEST_F(UpdateMenu, UpdateChecksTheMakersHostAndSaysWhenThereIsNothingNew) {
    vt::UpdateSite site;
    site.UsePath();
    site.Serve("/UpdateFileList.php?dir=Brevant%5C2.0", "{}");
    vt::MessageRecorder messages;
    vido::TMain& w = Open();
    bool ran = false;
    for (int i = 1; i <= w.Opcije->ItemCount(); ++i) {
        const auto& item = w.Opcije->GetItem(i);
        if (item.caption.value_or("") == "Update" && item.action) {
            item.action();
            ran = true;
        }
    }
    ASSERT_TRUE(ran);
    EXPECT_EQ(site.Targets(), std::vector<std::string>{"/UpdateFileList.php?dir=Brevant%5C2.0"});
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Nema novih nadogradnji za vasu verziju programa.");
}

}  // namespace
