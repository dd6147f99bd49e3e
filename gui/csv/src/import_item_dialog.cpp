/*
 * Edits one CSV import mode: a name and an ordered list of columns, each a table row whose combo
 * box holds a mappable field code as item data. The rows are what mode() reads back, and
 * fieldOfColumn and setFieldOfColumn reach the codes through each row's combo box. A sample CSV
 * file chosen through the prompt fills a read-only preview of up to five non-blank rows. Its
 * headers follow the column list and are refreshed by updatePreviewHeaders after every add, remove
 * or combo change. updateButtons keeps the buttons in step with the row count, the selection and
 * the name.
 */
#include "zentorix/gui/import_item_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/column_rules.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/csv/row_reader.h"
#include "zentorix/language/mnemonic_text.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/fields/limited_edit.h"

namespace zentorix::gui {

namespace {
// Counts only non-blank rows, since loadSample skips blank ones without counting them.
constexpr int kPreviewRows = 5;
}  // namespace

ImportItemDialog::ImportItemDialog(const settings::CsvImportMode& mode, const TextLookup& texts, core::Prompt& prompt,
                                   QWidget* parent)
    : QDialog(parent), texts_(texts), prompt_(prompt) {
    setWindowTitle(texts_(StringId::ItemSettingsTitle));
    name_ = new QLineEdit(QString::fromStdString(mode.name), this);
    // Caps the name at the mode's character limit.
    fields::limitEdit(name_, settings::CsvImportMode::kMaxNameCharacters, texts_);
    auto* nameLabel = new QLabel(texts_(StringId::NameLabel), this);
    nameLabel->setBuddy(name_);

    // A single hidden-header column: each row's cell holds a combo box widget rather than a text
    // item.
    columns_ = new QTableWidget(0, 1, this);
    columns_->horizontalHeader()->setVisible(false);
    columns_->horizontalHeader()->setStretchLastSection(true);
    columns_->setSelectionBehavior(QAbstractItemView::SelectRows);
    columns_->setSelectionMode(QAbstractItemView::SingleSelection);
    addColumn_ = new QPushButton(texts_(StringId::AddButton), this);
    removeColumn_ = new QPushButton(texts_(StringId::RemoveButton), this);
    up_ = new QPushButton(texts_(StringId::MoveUpButton), this);
    down_ = new QPushButton(texts_(StringId::MoveDownButton), this);
    auto* columnButtons = new QVBoxLayout;
    for (QPushButton* button : {addColumn_, removeColumn_, up_, down_}) columnButtons->addWidget(button);
    columnButtons->addStretch();

    auto* sample = new QPushButton(texts_(StringId::ItemSampleButton), this);
    sampleLabel_ = new QLabel(texts_(StringId::ItemNoSample), this);
    preview_ = new QTableWidget(0, 0, this);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setMinimumHeight(140);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(texts_(StringId::OkButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(texts_(StringId::CancelButton), QDialogButtonBox::RejectRole);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    auto* columnsLabel = new QLabel(texts_(StringId::ItemColumnsLabel), this);
    columnsLabel->setBuddy(columns_);
    grid->addWidget(columnsLabel, 1, 0, 1, 3);
    grid->addWidget(columns_, 2, 0, 1, 2);
    grid->addLayout(columnButtons, 2, 2);
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(sample);
    sampleRow->addWidget(sampleLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(sampleRow);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);
    resize(560, 520);

    // Takes at most fieldCount codes and never reads past the array; addColumn also stops at
    // kMaxFields.
    for (std::size_t i = 0; i < mode.fieldCount && i < mode.fieldCodes.size(); ++i) addColumn(mode.fieldCodes[i]);
    // addColumn leaves the last row selected, so the first row is selected again to give Up, Down
    // and Remove a target.
    if (columns_->rowCount() > 0) columns_->selectRow(0);

    // A new column starts as the name field, which the user can then change in its combo box.
    connect(addColumn_, &QPushButton::clicked, this, [this] { addColumn(interchange::csv::kFieldName); });
    connect(removeColumn_, &QPushButton::clicked, this, &ImportItemDialog::removeColumn);
    connect(up_, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(sample, &QPushButton::clicked, this, &ImportItemDialog::chooseSample);
    connect(name_, &QLineEdit::textChanged, this, &ImportItemDialog::updateButtons);
    // Selection decides which of Remove, Up and Down apply.
    connect(columns_, &QTableWidget::itemSelectionChanged, this, &ImportItemDialog::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtons();
}

// Gives 0 when the row has no combo box, for example a row index past the end.
int ImportItemDialog::fieldOfColumn(int column) const {
    auto* box = qobject_cast<QComboBox*>(columns_->cellWidget(column, 0));
    return box ? box->currentData().toInt() : 0;
}

void ImportItemDialog::addColumn(int fieldCode) {
    // At kMaxFields the call does nothing; updateButtons also disables Add at that count.
    if (columns_->rowCount() >= static_cast<int>(settings::CsvImportMode::kMaxFields)) return;
    int row = columns_->rowCount();
    columns_->insertRow(row);
    auto* box = new QComboBox(columns_);
    for (int code : interchange::csv::mappableFieldCodes()) box->addItem(fieldName(code, texts_), code);
    int index = box->findData(fieldCode);
    // A code that is not mappable falls back to the first entry, so mode() later stores that
    // entry's code instead.
    box->setCurrentIndex(index < 0 ? 0 : index);
    columns_->setCellWidget(row, 0, box);
    // Row headers number the columns from 1.
    columns_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
    // A field change only renames preview headers; the buttons do not depend on which field is
    // chosen.
    connect(box, &QComboBox::currentIndexChanged, this, &ImportItemDialog::updatePreviewHeaders);
    columns_->selectRow(row);
    updatePreviewHeaders();
    updateButtons();
}

void ImportItemDialog::removeColumn() {
    int row = columns_->currentRow();
    if (row < 0) return;
    columns_->removeRow(row);
    // Rows after the removed one keep stale numbers, so every header is renumbered.
    for (int i = 0; i < columns_->rowCount(); ++i) {
        columns_->setVerticalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
    }
    // Keeps the selection at the same position, or on the new last row: removing row 2 of rows 0
    // to 2 selects row 1.
    if (columns_->rowCount() > 0) columns_->selectRow(std::min(row, columns_->rowCount() - 1));
    updatePreviewHeaders();
    updateButtons();
}

// Swaps the field codes of two combo boxes instead of moving table rows, so each widget and its
// connection stay in place. A step of -1 moves up and +1 moves down. Each change fires
// currentIndexChanged, which renames the preview headers.
void ImportItemDialog::moveColumn(int step) {
    int row = columns_->currentRow();
    int other = row + step;
    if (row < 0 || other < 0 || other >= columns_->rowCount()) return;
    int field = fieldOfColumn(row);
    setFieldOfColumn(row, fieldOfColumn(other));
    setFieldOfColumn(other, field);
    columns_->selectRow(other);
}

void ImportItemDialog::setFieldOfColumn(int column, int fieldCode) {
    auto* box = qobject_cast<QComboBox*>(columns_->cellWidget(column, 0));
    if (box == nullptr) return;
    int index = box->findData(fieldCode);
    // An unknown code leaves the box as it was.
    if (index >= 0) box->setCurrentIndex(index);
}

void ImportItemDialog::updatePreviewHeaders() {
    QStringList headers;
    // Preview columns past the column list show "-": a six-field sample with four columns shows
    // four names, then two "-".
    for (int i = 0; i < preview_->columnCount(); ++i) {
        headers << (i < columns_->rowCount() ? fieldName(fieldOfColumn(i), texts_) : QStringLiteral("-"));
    }
    preview_->setHorizontalHeaderLabels(headers);
}

void ImportItemDialog::updateButtons() {
    const int rows = columns_->rowCount();
    const int row = columns_->currentRow();
    addColumn_->setEnabled(rows < static_cast<int>(settings::CsvImportMode::kMaxFields));
    // At least one column must remain, so Remove needs two rows.
    removeColumn_->setEnabled(row >= 0 && rows > 1);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < rows);
    // OK needs a non-blank name and at least one column.
    ok_->setEnabled(!name_->text().trimmed().isEmpty() && rows > 0);
}

bool ImportItemDialog::loadSample(const QString& path) {
    auto file = interchange::csv::readCsvFile(QFile::encodeName(path).toStdString());
    // On a failed read the preview and label keep their old content; chooseSample ignores the
    // false result.
    if (!file) return false;
    std::string_view bytes = *file;
    // A UTF-8 byte order mark marks the file as UTF-8 and is skipped. Without one, every field is
    // decoded from the code page.
    const bool utf8 = interchange::csv::hasUtf8ByteOrderMark(bytes);
    if (utf8) bytes.remove_prefix(3);
    interchange::csv::CsvRowReader reader(bytes);
    interchange::csv::CsvRow row;
    std::vector<QStringList> rows;
    int width = 0;
    // Stops at kPreviewRows non-blank rows or at the end of the file.
    while (static_cast<int>(rows.size()) < kPreviewRows && reader.next(row)) {
        if (row.blank()) continue;
        QStringList cells;
        for (const std::string& field : row.fields) {
            cells << (utf8 ? QString::fromStdString(field)
                           : QString::fromStdU16String(platform::decodeFromCodePage(field).text));
        }
        // The preview is as wide as the widest row; cells missing from shorter rows stay empty.
        width = std::max(width, static_cast<int>(cells.size()));
        rows.push_back(cells);
    }
    // Clears old items and headers before resizing; updatePreviewHeaders then labels the new
    // width.
    preview_->clear();
    preview_->setRowCount(static_cast<int>(rows.size()));
    preview_->setColumnCount(width);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
            preview_->setItem(r, c, new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]));
        }
    }
    updatePreviewHeaders();
    sampleLabel_->setText(QFileInfo(path).fileName());
    return true;
}

void ImportItemDialog::chooseSample() {
    core::FileDialogRequest request;
    // The dialog title is the sample button's text without its trailing "...".
    request.title = language::labelFieldName(texts_(StringId::ItemSampleButton)).remove(QStringLiteral("..."));
    request.filters = {texts_(StringId::CsvFilter)};
    request.defaultSuffix = QStringLiteral("csv");
    QString path = prompt_.fileName(request);
    // An empty path means the user cancelled, so the preview is left as it was.
    if (!path.isEmpty()) loadSample(path);
}

settings::CsvImportMode ImportItemDialog::mode() const {
    settings::CsvImportMode mode;
    mode.name = name_->text().trimmed().toStdString();
    // Unused slots are zeroed so no old codes remain after fieldCount, which equals the row count
    // kept at or below kMaxFields by addColumn.
    mode.fieldCodes.fill(0);
    mode.fieldCount = static_cast<std::uint16_t>(columns_->rowCount());
    for (int i = 0; i < columns_->rowCount(); ++i) {
        mode.fieldCodes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(fieldOfColumn(i));
    }
    return mode;
}

}  // namespace zentorix::gui
