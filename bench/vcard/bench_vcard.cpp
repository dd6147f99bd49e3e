// Reading a vCard file of 10,000 contacts (9,500 with a fax number or an IP
// fax address, 500 without) and importing their numbers into an empty
// phonebook, next to the CSV import of the same 9,500 entries from a
// phonebook CSV file. Both run in one process on the same store, so the ratio
// compares like with like on the same machine and moment.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zentorix/bench_support/ratio_main.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/interchange/csv/csv_import.h"
#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/interchange/vcard/vcard_export.h"
#include "zentorix/interchange/vcard/vcard_writer.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace {

namespace ts = zentorix::test_support;
namespace csv = zentorix::interchange::csv;
namespace vcard = zentorix::interchange::vcard;

// The vCard file holds kContacts cards, of which kWithoutFax come from VcardWriter alone; the
// other 9,500 go through the store into both files, and each import must write exactly that many.
constexpr int kContacts = 10'000;
constexpr int kWithoutFax = 500;

// Paths set by prepare and read by the benchmark functions, which receive only their state; target
// is deleted and recreated in each iteration.
struct Files {
    std::string vcf;
    std::string csv;
    std::string target;
};
Files files;

// Each ZENTORIX_STORE_FUNCTION(name) line of the included list sets the member of that name to the
// global function ::name, so every call goes straight to the store functions.
zentorix::core::StoreApi directApi() {
    zentorix::core::StoreApi api;
#define ZENTORIX_STORE_FUNCTION(name) api.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return api;
}

// The id is ignored: every header comment request gets the same line.
QString commentText(int) {
    return QStringLiteral("// Phonebook CSV file. Do not change the first three lines.");
}

// The generated entry with only the fields a vCard carries.
KojinRecord contactEntry(int index) {
    // record{} zeroes every field that is not copied below, so the vCard and the CSV are made from
    // the same data.
    KojinRecord full = ts::makeIndividual(index);
    KojinRecord record{};
    record.regYear = full.regYear;
    record.regMonthDay = full.regMonthDay;
    std::copy(std::begin(full.name), std::end(full.name), std::begin(record.name));
    std::copy(std::begin(full.reading), std::end(full.reading), std::begin(record.reading));
    std::copy(std::begin(full.affiliation), std::end(full.affiliation), std::begin(record.affiliation));
    record.addressType = full.addressType;
    std::copy(std::begin(full.faxNumber), std::end(full.faxNumber), std::begin(record.faxNumber));
    std::copy(std::begin(full.telNumber), std::end(full.telNumber), std::begin(record.telNumber));
    std::copy(std::begin(full.email), std::end(full.email), std::begin(record.email));
    std::copy(std::begin(full.memo), std::end(full.memo), std::begin(record.memo));
    return record;
}

// Writes 9,500 entries into a source phonebook, exports the vCards and the CSV from the same ids,
// then writes the 500 fax-less cards; false makes runWithRatios stop with an error.
bool prepare(const std::string& dir) {
    files = {dir + "/contacts.vcf", dir + "/contacts.csv", dir + "/target.kdt2"};
    zentorix::core::StoreApi api = directApi();
    const std::string source = dir + "/source.kdt2";
    if (api.TL_createDataBase(source.c_str()) != 0) return false;
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kContacts - kWithoutFax; ++i) {
        KojinRecord record = contactEntry(i);
        std::uint16_t id = 0;
        if (api.TL_writeKojin(&record, &id, 0xFFFF, 0) != 0) return false;
        ids.push_back(id);
    }
    vcard::VcardExportResult exported = vcard::exportVcards(api, ids);
    const std::string header = csv::phonebookCsvHeaderText(commentText, 932);
    const int written = csv::writePhonebookCsv(api, files.csv, ids, header);
    // The source is closed before the export and CSV results are checked, so it is closed
    // whichever of them failed.
    api.TL_closeDataBase(1, ts::kWriterVersion);
    if (!exported.ok() || written != 0) return false;
    // The contacts without a fax number, spread through the file.
    vcard::VcardWriter others;
    // These cards carry only FN and EMAIL; their bytes are placed ahead of the exported cards when
    // the file is written.
    for (int i = 0; i < kWithoutFax; ++i) {
        others.begin();
        others.text("FN", "No Fax " + std::to_string(i));
        others.text("EMAIL", "nofax" + std::to_string(i) + "@example.com");
        others.end();
    }
    return static_cast<bool>(vcard::writeVcardFile(files.vcf, others.bytes() + exported.bytes));
}

// Deleting the old target, creating an empty phonebook and closing it are untimed; only the
// import, including reading and parsing its file, is measured.
template <typename Import>
void intoEmptyPhonebook(benchmark::State& state, Import import) {
    zentorix::core::StoreApi api = directApi();
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(files.target.c_str());
        if (api.TL_createDataBase(files.target.c_str()) != 0) {
            state.SkipWithError("no phonebook");
            // After SkipWithError the loop is left at once, so no further iteration runs on a
            // missing phonebook.
            break;
        }
        state.ResumeTiming();
        const std::size_t written = import(api);
        state.PauseTiming();
        api.TL_closeDataBase(1, ts::kWriterVersion);
        state.ResumeTiming();
        // Requiring exactly 9,500 means the vCard import must write none of the 500 cards without
        // a fax number.
        if (written != static_cast<std::size_t>(kContacts - kWithoutFax)) {
            state.SkipWithError("the import did not write every entry");
            break;
        }
    }
}

void Import_Vcard(benchmark::State& state) {
    intoEmptyPhonebook(state, [](const zentorix::core::StoreApi& api) -> std::size_t {
        vcard::ContactBook book = vcard::readVcardFile(files.vcf);
        if (!book.read()) return 0;
        std::vector<std::size_t> chosen = vcard::allContacts(book);
        return vcard::importContacts(api, book, chosen, {}).written;
    });
}
// UseRealTime makes the reporter record wall time, which RunTimes compares; MinTime(3) keeps each
// benchmark running for at least 3 seconds.
BENCHMARK(Import_Vcard)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void Import_Csv(benchmark::State& state) {
    intoEmptyPhonebook(state, [](const zentorix::core::StoreApi& api) -> std::size_t {
        auto bytes = csv::readCsvFile(files.csv);
        if (!bytes) return 0;
        csv::CsvImportOptions options;
        // Texts are looked up by id; here each id becomes its number as text.
        return csv::importCsv(api, *bytes, options, [](int id) { return QString::number(id); }).written;
    });
}
BENCHMARK(Import_Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

// The printed ratio is the median vCard time over the median CSV time, 0.00 when either did not
// run; the limit is only printed, and the exit status does not depend on it.
int main(int argc, char** argv) {
    return zentorix::bench_support::runWithRatios(
        argc, argv, prepare, [](const zentorix::bench_support::RunTimes& times) {
            std::printf("vCard import / CSV import: %.2f (limit 1.50)\n", times.ratio("Import_Vcard", "Import_Csv"));
        });
}
