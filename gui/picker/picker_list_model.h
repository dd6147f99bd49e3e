#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <vector>

#include "zentorix/picker/picker_rows.h"

namespace zentorix::picker {

// One side of the picker as a report list: an icon column without caption,
// then the rows' text columns. The rows live in PickerRows; the model only
// shows them and is reset after every move or sort.
class PickerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PickerListModel(const PickerRows& rows, Side side, QObject* parent = nullptr);

    void setColumnTitles(std::vector<QString> titles) { titles_ = std::move(titles); }
    // The picture of each row's icon column, by the row's id.
    void setIcons(std::function<QIcon(std::uint16_t id)> iconOf) { iconOf_ = std::move(iconOf); }
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const PickerRows& rows_;
    Side side_;
    std::vector<QString> titles_;
    std::function<QIcon(std::uint16_t id)> iconOf_;
};

}  // namespace zentorix::picker
