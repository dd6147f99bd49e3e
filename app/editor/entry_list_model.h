#pragma once

#include "zentorix/app/store_binding.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentorix::app {

// The phonebook's entries as rows: individual entries by id, then groups.
class EntryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Kind, Name, Reading, FaxNumber, Company, ColumnCount };
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit EntryListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setHeaderTexts(const QStringList& texts);
    // Walks the open store; progress(done, total) is called now and then.
    void reload(const StoreApi& store, const std::function<void(int, int)>& progress = {});
    void clear();
    std::vector<uint16_t> ids() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        uint16_t id;
        QString name, reading, faxNumber, company;
    };
    std::vector<Row> rows_;
    QStringList headers_;
};

}  // namespace zentorix::app
