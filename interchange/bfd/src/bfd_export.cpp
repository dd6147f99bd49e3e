#include <cstring>

#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/bfd/bfd_format.h"

namespace zentorix::interchange::bfd {

namespace {

constexpr int kStepReadEntry = 61;
constexpr int kStepOpenGroup = 66;
constexpr int kStepCloseGroup = 67;
constexpr int kStepReadGroup = 70;

bool listsNothing(std::uint16_t id) {
    return id == 0 || id == 0xFFFF;
}

class Export {
public:
    Export(const core::StoreApi& store, const BfdExportOptions& options)
        : store_(store), options_(options), writer_(options.codePage) {}

    BfdExportResult run(const std::vector<std::uint16_t>& ids);

private:
    // 0, or the step that failed; fits says whether the record went in.
    int individual(std::uint16_t id, bool& fits);
    int group(std::uint16_t id, bool& fits);

    const core::StoreApi& store_;
    const BfdExportOptions& options_;
    BfdBlockWriter writer_;
    std::vector<BfdMember> members_;
};

int Export::individual(std::uint16_t id, bool& fits) {
    KojinRecord record{};
    if (store_.TL_readKojin(&record, id) != 0) return kStepReadEntry;
    fits = writer_.addIndividual(record);
    return 0;
}

int Export::group(std::uint16_t id, bool& fits) {
    if (store_.TL_openGroup(id) != 0) return kStepOpenGroup;
    GroupRecord record{};
    if (store_.TL_readGroupData(&record, nullptr) != 0) {
        store_.TL_closeGroup();
        return kStepReadGroup;
    }
    members_.clear();
    EntrySummary member{};
    // Ends at the last member, or at one that refers to a missing entry.
    while (store_.TL_readGroupMember(&member) == 0) {
        members_.push_back({std::string(member.name, ::strnlen(member.name, sizeof member.name)),
                            std::string(member.faxNumber, ::strnlen(member.faxNumber, sizeof member.faxNumber))});
    }
    if (store_.TL_closeGroup() != 0) return kStepCloseGroup;
    fits = writer_.addGroup(std::string_view(record.name, ::strnlen(record.name, sizeof record.name)), members_);
    return 0;
}

BfdExportResult Export::run(const std::vector<std::uint16_t>& ids) {
    BfdExportResult result;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint16_t id = ids[i];
        if (listsNothing(id)) continue;
        bool fits = !writer_.full();
        const int failed = !fits ? 0 : id < TL_GROUP_ID_BASE ? individual(id, fits) : group(id, fits);
        if (failed != 0) {
            result.status = BfdExportStatus::StoreFailed;
            result.message = {kMessageExportFailed, kExportOperation, failed};
            break;
        }
        if (!fits) {
            for (std::size_t rest = i; rest < ids.size(); ++rest) {
                if (!listsNothing(ids[rest])) ++result.notFitting;
            }
            break;
        }
        ++result.written;
        if (options_.progress) options_.progress(i + 1, ids.size());
    }
    if (options_.progress) options_.progress(ids.size(), ids.size());
    result.bytes = writer_.bytes();
    return result;
}

}  // namespace

BfdExportResult exportBfd(const core::StoreApi& store, const std::vector<std::uint16_t>& listedIds,
                          const BfdExportOptions& options) {
    return Export(store, options).run(listedIds);
}

}  // namespace zentorix::interchange::bfd
