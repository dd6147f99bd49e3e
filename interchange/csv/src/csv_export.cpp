/*
 * Prepares and writes a phonebook CSV export through the store. It builds the header text (fixed
 * header lines plus one comment line), splits the listed ids into separate individual and group
 * arrays, and checks that a group and all its members can be read. writePhonebookCsv joins the
 * ordering and the header and leaves the writing itself to the store's TL_CSVSortWrite.
 */
#include "zentorix/interchange/csv/csv_export.h"

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

namespace {}

std::string phonebookCsvHeaderText(const TextLookup& texts, int codePage) {
    std::string text = phonebookHeaderLines();
    // With no text lookup the comment starts empty and becomes just "// ".
    QString comment = texts ? texts(StringId::CsvCommentLine) : QString();
    // The comment line is skipped on import only when it starts with "//".
    if (!comment.startsWith(QStringLiteral("//"))) comment.prepend(QStringLiteral("// "));
    // Carriage returns and line feeds become spaces, so the comment always stays on one line.
    comment.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Characters the code page cannot hold are substituted rather than failing the export.
    text += platform::encodeToCodePage(comment.toStdU16String(), codePage, platform::Unmappable::Substitute).bytes;
    text += "\r\n";
    return text;
}

// Both arrays are zero-filled to the store's fixed maximums. Listed order is kept, and ids beyond
// an array's capacity are dropped.
ExportOrder exportOrder(const std::vector<std::uint16_t>& listedIds) {
    ExportOrder order;
    order.individuals.assign(TL_MAX_INDIVIDUALS, 0);
    order.groups.assign(TL_MAX_GROUPS, 0);
    std::size_t individuals = 0;
    std::size_t groups = 0;
    for (std::uint16_t id : listedIds) {
        if (core::isNoEntry(id)) continue;
        if (!core::isGroupId(id)) {
            if (individuals < order.individuals.size()) order.individuals[individuals++] = id;
        } else if (groups < order.groups.size()) {
            order.groups[groups++] = id;
        }
    }
    return order;
}

// Returns false when the group cannot be opened, its record cannot be read, or any member read
// gives a code other than TL_OK or TL_ERR_GENERAL.
bool groupIsConsistent(const core::StoreApi& store, std::uint16_t groupId) {
    core::GroupReader reader(store, groupId);
    if (!reader.opened()) return false;
    GroupRecord record{};
    bool consistent = reader.readRecord(record) == TL_OK;
    // The member walk ends with TL_ERR_GENERAL; the bound only guards against a store that never ends it.
    for (int reads = 0; consistent && reads <= 0xFFFF; ++reads) {
        EntrySummary member{};
        int16_t result = reader.readMember(member);
        if (result == TL_ERR_GENERAL) break;
        if (result != TL_OK) consistent = false;
    }
    return consistent;
}

int writePhonebookCsv(const core::StoreApi& store, const std::string& path, const std::vector<std::uint16_t>& listedIds,
                      const std::string& headerText) {
    ExportOrder order = exportOrder(listedIds);
    // Returns the store's code unchanged; runCsvExport treats anything other than 0 as a failure.
    return store.TL_CSVSortWrite(path.c_str(), order.individuals.data(), order.groups.data(), headerText.c_str());
}

}  // namespace zentorix::interchange::csv
