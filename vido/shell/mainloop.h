#pragma once
// The event loop of the sale window. Every key pressed in the window (never in a modal
// dialog or a popup, and never while an operation of the window runs) is looked up in the
// hotkey table; the loop ends when the window has been closed or its ModalResult is -1.

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vido {

class TSaleWindow;

class TMainLoop : public QObject {
public:
    explicit TMainLoop(TSaleWindow& window, QObject* parent = nullptr);
    ~TMainLoop() override;

    // Runs until the window closes or its ModalResult becomes -1; keeps nResult in step.
    void Run();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool InWindow(QObject* watched) const;
    // True when the key was taken by a row of the table or the character rule.
    bool HandleKey(QKeyEvent& e);
    void CheckEnd();
    void QuitWhenClosed();

    TSaleWindow& window_;
    QPointer<QWidget> widget_;
    QEventLoop loop_;
    bool busy_ = false;  // an operation runs (its modal dialogs included)
    bool ended_ = false;
};

}  // namespace vido
