/*
 * Shows laid-out report pages in Qt's modal print preview, repainting them through
 * PrintReportPages whenever the preview asks.
 */
#include "vido/reports/reportpreview.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/gui/app.h"
#include "platform/gui/windowclass.h"
#include "runtime/ui.h"
#include "vido/reports/reportengine.h"
#include "vido/reports/reportrender.h"

namespace vido {

void ShowReportPreview(const ReportPages& pages, const std::string& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title));
    QPrintPreviewDialog dialog(&printer, platform::AppWindow());
    platform::SetWindowClass(&dialog, kReportPreviewClass);
    dialog.setWindowTitle(QString::fromStdString(title));
    // Capturing pages by reference holds because exec blocks until the dialog closes; a
    // ReportError while painting is shown as a message instead of leaving the Qt slot.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pages](QPrinter* target) {
                         try {
                             PrintReportPages(pages, *target);
                         } catch (const ReportError& e) {
                             rt::MsgBox(e.what(), "Greska");
                         }
                     });
    dialog.resize(900, 700);
    dialog.exec();
}

}  // namespace vido
