#pragma once
// The invalid-article alert: KASASTOP blocks the owner window, shows "Nevalidan artikal"
// and flashes a warning icon with a tone once a second until the cashier presses
// Shift+F10. The beat runs on a monotonic clock, so wall-clock jumps do not change it.

#include <QLabel>
#include <QWidget>

namespace vido {

// How the alert sounds its tone; Start must not block. The default is the system beep.
class AlertTone {
public:
    virtual ~AlertTone() = default;
    virtual void Start(int hz, int ms) = 0;
};

// Installs the tone the alert uses and returns the previous one (nullptr: the default).
AlertTone* SetAlertTone(AlertTone* tone);

class TVidoStop : public QWidget {
    Q_OBJECT
public:
    // Position and size as the alert is designed (KASASTOP centres it on the screen).
    static constexpr int kWidth = 417;
    static constexpr int kHeight = 148;

    explicit TVidoStop(QWidget* owner = nullptr);
    TVidoStop* Create();

    QLabel* Static1 = nullptr;  // warning icon, shown only while the tone sounds
    QLabel* Static2 = nullptr;  // "Nevalidan artikal"
    QLabel* Static3 = nullptr;  // "Shift + F10 za nastavak"

private:
    QWidget* owner_ = nullptr;
};

// Blocks `owner` until Shift+F10; the focus goes back where it was.
void KASASTOP(QWidget* owner);

}  // namespace vido
