// Fax data files are outside bytes: the reader must take any of them, keep
// every text within its record field, and what it reads must go back through
// the writer into a block that reads the same again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "zentorix/interchange/bfd/bfd_format.h"

using namespace zentorix::interchange::bfd;

namespace {

template <std::size_t N>
void checkTerminated(const char (&field)[N]) {
    if (std::memchr(field, 0, N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    BfdReader reader(bytes, 932);
    BfdBlockWriter writer(932);
    std::vector<std::string> names;
    BfdIndividual entry;
    std::size_t previous = 0;
    while (reader.nextIndividual(entry)) {
        if (reader.individualOffset() < previous || reader.individualOffset() > kBlockSize) std::abort();
        previous = reader.individualOffset();
        const KojinRecord& r = entry.record;
        checkTerminated(r.name);
        checkTerminated(r.faxNumber);
        checkTerminated(r.affiliation);
        checkTerminated(r.email);
        checkTerminated(r.memo);
        checkTerminated(r.relayId);
        checkTerminated(r.broadcastNumbers);
        checkTerminated(r.boxId);
        checkTerminated(r.fCode);
        if (entry.boxPassword.size() > kBlockSize || entry.pCode.size() > kBlockSize) std::abort();
        if (writer.addIndividual(r)) names.emplace_back(r.name);
    }
    BfdGroup group;
    while (reader.nextGroup(group)) {
        if (group.name.size() > kImportNameLimit) std::abort();
        for (const BfdMember& member : group.members) {
            if (member.name.size() > kImportNameLimit || member.faxNumber.size() > kImportFaxLimit) std::abort();
        }
        writer.addGroup(group.name, group.members);
    }
    if (writer.bytes().size() > kBlockSize) std::abort();

    // What the writer made reads back whole, names cut to the export limit.
    BfdReader again(writer.bytes(), 932);
    std::size_t n = 0;
    while (again.nextIndividual(entry)) {
        if (n >= names.size() || std::strlen(entry.record.name) > kExportNameLimit) std::abort();
        ++n;
    }
    if (n != names.size() || again.brokenIndividuals() != 0) std::abort();
    while (again.nextGroup(group)) {
    }
    if (again.brokenGroups() != 0) std::abort();
    return 0;
}
