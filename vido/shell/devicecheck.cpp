#include "vido/shell/devicecheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "vido/controls/dialoglook.h"

namespace vido {

namespace {

constexpr const char* kTitle = "Fiskalni uredjaj";
constexpr const char* kChecking = "Proverava se veza sa fiskalnim uredjajem...";
// How long the window is given to appear before the check begins.
constexpr int kShowWaitMs = 300;

}  // namespace

std::string CheckLimitText(long long limitMs) {
    const long long seconds = (limitMs + 999) / 1000;
    return "Ako uredjaj ne odgovara, provera traje najvise " + std::to_string(seconds) + " s.";
}

DeviceCheck::DeviceCheck(const std::string& device, const std::string& place, long long limitMs) {
    if (limitMs <= 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // It takes neither the focus nor the keys: they stay where the cashier left them.
    window_ =
        std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setObjectName(kName);
    window_->setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(24, 16, 24, 16);
    for (const std::string& line :
         {std::string(kChecking), "Uredjaj: " + device, place, CheckLimitText(limitMs)})
        layout->addWidget(new QLabel(QString::fromStdString(line), window_.get()));
    auto* heading = static_cast<QLabel*>(layout->itemAt(0)->widget());
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    window_->adjustSize();
    CenterOnScreen(window_.get());
    window_->show();
    // Painted now: the check may hold the program without looking at its events.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kShowWaitMs &&
           !(window_->windowHandle() && window_->windowHandle()->isExposed())) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    window_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

DeviceCheck::~DeviceCheck() = default;

void DeviceCheck::End() { window_.reset(); }

}  // namespace vido
