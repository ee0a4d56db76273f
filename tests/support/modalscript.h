#pragma once
// Answers modal dialogs and message boxes from a script while a test runs them, and records
// what each one showed (title, texts, button captions) so tests can assert exact texts.
// Works with anything that becomes QApplication::activeModalWidget(). A dialog that draws
// its text instead of using labels can hold it in the dynamic property "modalText".

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace vt {

struct ShownDialog {
    QString className;
    QString title;
    QString text;         // visible label texts, one per line
    QStringList buttons;  // button captions, left to right, "&" and "~" removed
};

class ModalScript : public QObject {
    Q_OBJECT
public:
    ModalScript();
    ~ModalScript() override;

    // Each step acts on the dialog on top at that moment. Press and Close wait for that
    // dialog to go away (or another to open above it) before the next step runs.
    ModalScript& Press(int oneBasedButton);
    ModalScript& Press(const QString& caption);
    ModalScript& Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Types characters into the focused widget (key events carrying their text), e.g. a
    // button's mnemonic letter.
    ModalScript& Type(const QString& chars);
    ModalScript& Close();
    ModalScript& Do(std::function<void(QWidget*)> action, bool waitsForClose = false);

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    // Dialogs that came up after the script ran out; they were closed to keep tests from hanging.
    int Unanswered() const { return unanswered_; }
    bool Done() const { return steps_.empty(); }

    static ShownDialog Describe(QWidget* dialog);

private:
    struct Step {
        std::function<void(QWidget*)> run;
        bool waitsForClose;
    };
    void Tick();

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<ShownDialog> shown_;
    QPointer<QWidget> lastSeen_;
    QPointer<QWidget> waitingOn_;
    int unanswered_ = 0;
    bool pending_ = false;
    int activationWaits_ = 0;
    int idleTicks_ = 0;
};

}  // namespace vt
