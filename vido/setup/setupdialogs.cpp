/*
 * Supplies the login dialog and the first-run settings dialog that start-up installs. Each is
 * built over the desktop, created, centred and run modally. FirstRunPostavka puts a TPostavka
 * behind the PostavkaDialog interface.
 */
#include "vido/setup/setupdialogs.h"

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/tlogin.h"
#include "vido/setup/tpostavka.h"

namespace vido {

namespace {

class FirstRunPostavka : public PostavkaDialog {
public:
    void Create() override { dialog_.Create(); }
    void CenterControl() override { platform::CenterControl(&dialog_); }
    int ShowModal() override { return dialog_.ShowModal(dialog_.EdtPosKli); }
    bool Ok() const override { return dialog_.Ok; }

private:
    TPostavka dialog_{platform::AppDesktop()};
};

}  // namespace

bool RunLogin() {
    TLogIn dialog(platform::AppDesktop());
    dialog.Create();
    platform::CenterControl(&dialog);
    // The login dialog is the application window while it is shown. Afterwards the desktop takes
    // that role back.
    platform::SetAppWindow(&dialog);
    const int result = dialog.ShowModal(dialog.EdtUserName);
    platform::SetAppWindow(platform::AppDesktop());
    return result == platform::MRESULT_OK;
}

std::unique_ptr<PostavkaDialog> NewPostavkaDialog() { return std::make_unique<FirstRunPostavka>(); }

}  // namespace vido
