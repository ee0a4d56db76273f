#pragma once
// Base of the program's modal dialogs. ShowModal(focus) shows the dialog, gives the focus
// to `focus` (when given), runs until ModalResult is set and returns it: 1 confirmed,
// 2 cancelled. Closing the dialog (title bar, Esc handled by QDialog, PostClose) sets 2.
// Enter presses the focused push button, and in a plain QLineEdit (not a subclass) moves on
// like Tab where no default button would take it.
// The drawing area is the dialog itself (the window frame belongs to the window manager).

#include <QDialog>

namespace platform {

constexpr int MRESULT_NONE = 0;
constexpr int MRESULT_OK = 1;
constexpr int MRESULT_CANCEL = 2;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* owner = nullptr, Qt::WindowFlags f = {});

    int ShowModal(QWidget* focus = nullptr);
    int ModalResult() const { return modalResult_; }
    // Setting a result other than 0 ends ShowModal with it.
    void SetModalResult(int result);

    // Size of the drawing area, and a size given as the drawing area's.
    QSize DrawingAreaSize() const { return size(); }
    void SetDrawingAreaSize(QSize s);

    void done(int r) override;

signals:
    // Emitted each time the dialog becomes the active window (the platform's display focus).
    void displayFocus();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Enter on the focused button or plain line edit, as above; true when it was used.
    bool EnterOnFocused(QKeyEvent* e);

private:
    int modalResult_ = MRESULT_NONE;
    bool ending_ = false;
};

}  // namespace platform
