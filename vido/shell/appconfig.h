#pragma once
// The register's settings row (table postavka) into SysPos. A first run finds no row: it
// gets a placeholder whose three codes are "***", and while any code is "***" the settings
// dialog opens instead of loading the row.

#include <functional>
#include <memory>

namespace vido {

// What the first run needs of the settings dialog. The dialog stores the row itself;
// once it has stored a complete row it reloads SysPos and Ok() becomes true.
class PostavkaDialog {
public:
    virtual ~PostavkaDialog() = default;  // destroys the dialog
    virtual void Create() = 0;
    // Centres the dialog on its parent (the desktop).
    virtual void CenterControl() = 0;
    // Runs it modally with the input focus on the firm-code field (EdtPosKli).
    virtual int ShowModal() = 0;
    virtual bool Ok() const = 0;
};

// Makes the settings dialog (no parent, no owner, not visible yet). Installed by the
// program; without one a first run cannot be configured and APPCONFIG gives false.
using PostavkaDialogFactory = std::function<std::unique_ptr<PostavkaDialog>()>;
void SetPostavkaDialogFactory(PostavkaDialogFactory factory);

// True when SysPos holds a configured settings row; false when the program must not go
// on to the login. Runs on the default connection oPg.
bool APPCONFIG();

}  // namespace vido
