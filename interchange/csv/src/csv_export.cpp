#include "zentorix/interchange/csv/csv_export.h"

#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

namespace {
constexpr int kCommentLine = 65138;
}

std::string phonebookCsvHeaderText(const TextLookup& texts, int codePage) {
    std::string text = phonebookHeaderLines();
    QString comment = texts ? texts(kCommentLine) : QString();
    // The comment line is skipped on import only when it starts with "//".
    if (!comment.startsWith(QStringLiteral("//"))) comment.prepend(QStringLiteral("// "));
    comment.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += platform::encodeToCodePage(comment.toStdU16String(), codePage, platform::Unmappable::Substitute).bytes;
    text += "\r\n";
    return text;
}

ExportOrder exportOrder(const std::vector<std::uint16_t>& listedIds) {
    ExportOrder order;
    order.individuals.assign(TL_MAX_INDIVIDUALS, 0);
    order.groups.assign(TL_MAX_GROUPS, 0);
    std::size_t individuals = 0;
    std::size_t groups = 0;
    for (std::uint16_t id : listedIds) {
        if (id == 0 || id == 0xFFFF) continue;
        if (id < TL_GROUP_ID_BASE) {
            if (individuals < order.individuals.size()) order.individuals[individuals++] = id;
        } else if (groups < order.groups.size()) {
            order.groups[groups++] = id;
        }
    }
    return order;
}

bool groupIsConsistent(const app::StoreApi& store, std::uint16_t groupId) {
    if (store.TL_openGroup(groupId) != 0) return false;
    GroupRecord record{};
    bool consistent = store.TL_readGroupData(&record, nullptr) == 0;
    // The member walk ends with -1; the bound only guards against a store that never ends it.
    for (int reads = 0; consistent && reads <= 0xFFFF; ++reads) {
        EntrySummary member{};
        int16_t result = store.TL_readGroupMember(&member);
        if (result == -1) break;
        if (result != 0) consistent = false;
    }
    store.TL_closeGroup();
    return consistent;
}

int writePhonebookCsv(const app::StoreApi& store, const std::string& path, const std::vector<std::uint16_t>& listedIds,
                      const std::string& headerText) {
    ExportOrder order = exportOrder(listedIds);
    return store.TL_CSVSortWrite(path.c_str(), order.individuals.data(), order.groups.data(), headerText.c_str());
}

}  // namespace zentorix::interchange::csv
