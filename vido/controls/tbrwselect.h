#pragma once
// The search-result list: a small window without a title bar holding a plain grid over a
// query result. Enter or a double click chooses the row under the cursor (ModalResult 1),
// Esc or closing cancels (2). Only its right border can be dragged, within MinSize and
// MaxSize. The grid reads the rows straight from the result; the result's cursor follows
// the grid's row cursor.

#include <QAbstractTableModel>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "relata/tresult.h"
#include "runtime/value.h"
#include "vido/controls/presparams.h"

class QTableView;

namespace vido {

// One grid column over a result column.
struct SelectColumn {
    std::string name;     // the result's (lower-case) name
    std::string heading;  // what the heading shows: the caption given, else the name
    long position = 0;    // 1-based column of the result
    bool numeric = false;
    int width = 0;        // in characters; 0: heading or value length
    std::string picture;  // display picture, "" none
};

// The grid's rows: the result's rows, read by row number without moving its cursor.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultModel(std::shared_ptr<relata::TResult> ds, std::vector<SelectColumn> columns,
                QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const std::vector<SelectColumn>& Columns() const { return columns_; }

private:
    std::shared_ptr<relata::TResult> ds_;
    std::vector<SelectColumn> columns_;
};

class TBrwSelect : public platform::Dialog {
    Q_OBJECT
public:
    // parent: the desktop (nullptr); owner: the window that owns the list while it shows.
    // pos: lower-left corner on the desktop, y upwards.
    TBrwSelect(QWidget* parent, QWidget* owner, QPoint pos, QSize size, const PresParams& pp = {},
               bool visible = false);

    std::shared_ptr<relata::TResult> Ds;
    rt::Value Picture;   // NIL, or one entry per column: width (N), picture (C) or empty
    rt::Value Captions;  // NIL, or one heading per column; an empty one shows the name
    QTableView* Brw = nullptr;

    TBrwSelect* Create();
    void SetMinSize(QSize s);
    void SetMaxSize(QSize s);
    QSize CurrentSize() const { return size(); }
    ResultModel* Model() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void PlaceGrid();
    bool OnRightBorder(QPoint p) const;

    ResultModel* model_ = nullptr;
    QPoint pos_;
    int dragFrom_ = -1;  // global x where a border drag began, -1 none
    int dragWidth_ = 0;
};

}  // namespace vido
