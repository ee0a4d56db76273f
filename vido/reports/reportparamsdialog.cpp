/*
 * Shows a modal form with one line edit per report parameter, prefilled with the parameter's text,
 * and on OK writes each edit back as a text value.
 */
#include "vido/reports/reportparamsdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

#include "platform/gui/app.h"
#include "vido/reports/reportsql.h"

namespace vido {

// Edits follow the order of params.Items(), so the i-th edit writes back to the i-th parameter.
// Every accepted value becomes text, whatever its type before; Cancel or closing leaves params
// untouched.
void EditReportParams(ReportParams& params, const std::string& title) {
    QDialog dialog(platform::AppWindow());
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* form = new QFormLayout(&dialog);
    std::vector<QLineEdit*> edits;
    for (const auto& [name, value] : params.Items()) {
        // A value with no text form starts as an empty edit.
        auto* edit = new QLineEdit(QString::fromStdString(ParamText(value).value_or("")), &dialog);
        form->addRow(QString::fromStdString(name), edit);
        edits.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("U redu");
    buttons->button(QDialogButtonBox::Cancel)->setText("Odustani");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    for (std::size_t i = 0; i < edits.size(); ++i)
        params.Items()[i].second = rt::Value(edits[i]->text().toStdString());
}

}  // namespace vido
