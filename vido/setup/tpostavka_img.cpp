// "Logo" and "Pecat": the firm's pictures, loaded from a bitmap file or cleared.
#include <QPointer>

#include <optional>

#include "platform/gui/filedialog.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/setup/postavkaimg.h"
#include "vido/setup/tpostavka.h"
#include "vido/shell/filehelpers.h"

namespace vido {

void TPostavka::LoadLogo() { LoadPicture(PostavkaImg::Logo); }

void TPostavka::LoadPecat() { LoadPicture(PostavkaImg::Pecat); }

void TPostavka::LoadPicture(PostavkaImg which) {
    const PostavkaImgWords& w = ImgWords(which);
    EnsurePostavkaImg();
    QPointer<TPostavka> self(this);
    const int answer = ALERTBOX(this, "Paznja", w.question, {"Ucitaj", "Ponisti", "Odustani"}, 12);
    if (!self) return;
    if (answer == 1) {
        const std::string file = platform::FileOpen(this, w.dialogTitle, {{"*.bmp", "*.bmp"}});
        if (!self || file.empty()) return;
        // A file that cannot be read stores nothing: an empty picture would replace the old.
        const std::optional<std::string> bytes = FileBytes(file, kPictureFileBytes);
        if (!bytes) rt::MsgBox(UnreadablePicture(file), "Paznja");
        else rt::MsgBox(StorePostavkaImg(which, *bytes) ? w.stored : w.storeFailed, "Paznja");
    } else if (answer == 2) {
        rt::MsgBox(ClearPostavkaImg(which) ? w.cleared : w.clearFailed, "Paznja");
    }
}

}  // namespace vido
