#pragma once
// The slip printer "on screen": the printout in a window "NfDokument" with a fixed-pitch
// text field and an "Ok" button. Ok and Esc close it; the text typed there is not used.

#include <string>

#include "platform/gui/dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace vido {

class NfDokument : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{284, 480};

    // parent: the desktop; owner: the window the printout belongs to.
    explicit NfDokument(QWidget* owner);

    QPlainTextEdit* Mle = nullptr;
    QPushButton* BtnOk = nullptr;

    // Puts the printout (CR LF line ends) into the text field.
    void SetData(const std::string& text);
};

// Shows the printout in NfDokument, modally, centred on the screen; the focus goes back to
// the owner afterwards.
void ShowNfDokument(QWidget* owner, const std::string& text);

}  // namespace vido
