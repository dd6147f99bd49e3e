/*
 * Imports one CSV file into the store and returns counts, a status and an error-log image. run
 * checks for an empty file and a byte order mark, then reads the header for the file kind.
 * prepareStore loads the existing entries into the duplicate indexes, and each row then goes to
 * group or individual. Rows are checked by CsvRowCheck (or DeviceRowCheck for device files);
 * errors go to CsvErrorLog and counts to result_. idForNumber_ links the id numbers of rows to
 * store ids, so a group row can only name members whose rows came before it.
 */
#include "zentorix/interchange/csv/csv_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <unordered_map>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/device_csv.h"
#include "zentorix/interchange/csv/duplicate_rule.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/interchange/csv/log_masking.h"
#include "zentorix/numbers/known_numbers.h"

namespace zentorix::interchange::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using core::isGroupId;

// One Import serves one call to run. It keeps references to the store and the options, so both
// must outlive it; importCsv builds it as a temporary.
class Import {
public:
    Import(const core::StoreApi& store, const CsvImportOptions& options, const TextLookup& texts)
        : store_(store), options_(options), log_(texts, options.codePage, options.maxLogBytes) {}

    CsvImportResult run(std::string_view file);

private:
    bool prepareStore();
    // Records errno as it is at the failure, together with the step number that later fills the
    // second %d of the import-error text.
    void fail(int step) {
        result_.systemError = errno;
        result_.status = CsvImportStatus::StoreFailed;
        result_.messageId = toInt(StringId::CsvImportError);
        result_.contextStep = step;
    }
    void logRow(const CsvRow& row, const std::vector<CodedColumn>& codes);
    // False when the import has to stop.
    bool individual(const CsvRow& row, CheckedRow& checked);
    bool group(const CsvRow& row, CheckedGroupRow checked);
    void reportProgress(const CsvRowReader& reader, std::size_t total, std::size_t& rows);
    // The lowest free id, as the store would pick for id 0, found from a
    // cursor: asking the store for id 0 walks all slots from the first on
    // every write, which makes a large import quadratic. Nothing frees an id
    // during the import, so the cursor only moves forward.
    std::uint16_t nextFreeId() {
        while (freeCursor_ <= TL_MAX_INDIVIDUALS && store_.TL_IsDeletedIndex(freeCursor_) != 1) ++freeCursor_;
        // Ids from 1 to TL_MAX_INDIVIDUALS are tried; past that the result is 0, which individual
        // treats as a full store.
        return freeCursor_ <= TL_MAX_INDIVIDUALS ? freeCursor_ : 0;
    }

    const core::StoreApi& store_;
    const CsvImportOptions& options_;
    CsvErrorLog log_;
    CsvImportResult result_;
    bool utf8_ = false;
    std::size_t individualCount_ = 0;
    IndividualDuplicates individuals_;
    GroupDuplicates groups_;
    // Initialised from options_, which is declared above it, so the member order must keep
    // options_ first.
    numbers::KnownNumbers knownNumbers_{{}, options_.codePage};
    // Maps the id number a row carries to the store id it received, or to the existing entry for a
    // duplicate.
    std::unordered_map<int, std::uint16_t> idForNumber_;
    // Year, then month times 256 plus day, as given by registrationDateToday.
    std::uint16_t today_[2] = {};
    std::uint16_t freeCursor_ = 1;
};

bool Import::prepareStore() {
    // Each failure has its own step number, and the comma expression returns false after fail has
    // recorded it.
    if (store_.TL_initKojinFlag() != 0) return fail(37), false;
    std::uint16_t count = 0, groupCount = 0, ipFax = 0;
    // The header count seeds individualCount_, which later enforces TL_MAX_INDIVIDUALS.
    if (store_.TL_readDataCount(&count, &groupCount, &ipFax) != 0) return fail(60), false;
    individualCount_ = count;
    core::SearchCursor cursor(store_);
    if (!cursor.opened()) return fail(42), false;
    EntrySummary summary{};
    while (cursor.next(summary)) {
        if (summary.entryId == 0) break;  // the header overcounted
        if (isGroupId(summary.entryId)) {
            // Existing groups are keyed by name and reading; individuals use keyOf, and only
            // individuals feed the known numbers.
            groups_.add(summary.entryId, GroupKey{summary.name, summary.reading});
        } else {
            individuals_.add(summary.entryId, keyOf(summary));
            knownNumbers_.add(summary);
        }
    }
    // A read error during the walk and a failing close are told apart by their step numbers.
    if (cursor.failed()) return fail(44), false;
    if (!cursor.finish()) return fail(43), false;
    return true;
}

void Import::logRow(const CsvRow& row, const std::vector<CodedColumn>& codes) {
    // A row without codes is not logged and not counted in rowsLogged.
    if (codes.empty()) return;
    ++result_.rowsLogged;
    // Secret columns are masked before the text reaches the log; UTF-8 input is converted to the
    // code page, with '?' for characters that cannot be held.
    std::string text =
        maskSecretColumns(row.text, row.unterminatedQuote, secretColumnsOf(row, options_.kind, options_.fieldCodes));
    if (utf8_) {
        log_.addRow(row.lineNumber, utf8ToCodePage(text, options_.codePage, '?').bytes, codes);
    } else {
        log_.addRow(row.lineNumber, text, codes);
    }
}

// A refused row is counted, logged and skipped; returning true lets the import go on.
bool Import::individual(const CsvRow& row, CheckedRow& checked) {
    if (checked.refused()) {
        ++result_.refused;
        logRow(row, checked.codes);
        return true;
    }
    KojinRecord& record = checked.record;
    IndividualKey key = keyOf(record);
    // The check value is computed once and used both for the lookup and for adding the new key.
    const std::uint16_t checkValue = duplicateCheckValue(key.concatenated());
    if (std::optional<std::uint16_t> existing = individuals_.find(key, checkValue)) {
        ++result_.duplicates;
        // For example, a duplicate row carrying both addresses loses any fax-and-IP-fax note and
        // gets a refusing FPBIPFAX code instead.
        if (checked.bothAddresses) {
            // The note on the column left out gives way to the duplicate's own code.
            std::erase_if(checked.codes, [](const CodedColumn& coded) { return coded.code == kCodeFaxAndIpFax; });
            checked.codes.push_back({"FPBIPFAX", kRefuse + kCodeFaxAndIpFax});
        } else {
            checked.codes.push_back(record.addressType == 1
                                        ? CodedColumn{"FPBIPFAX", kRefuse + kCodeDuplicateIpFaxEntry}
                                        : CodedColumn{"FPBFAX", kRefuse + kCodeDuplicateFaxEntry});
        }
        logRow(row, checked.codes);
        // Mapping the duplicate's number to the existing entry lets later group rows still include
        // it.
        if (checked.idNumber != 0) idForNumber_[checked.idNumber] = *existing;
        return true;
    }
    // An accepted row is logged with its non-refusing notes before the write is tried.
    logRow(row, checked.codes);
    // The limit counts entries already in the store plus those written so far.
    if (individualCount_ >= TL_MAX_INDIVIDUALS) {
        result_.status = CsvImportStatus::StoppedAtEntryLimit;
        result_.messageId = toInt(StringId::ImportStoppedIndividualLimit);
        return false;
    }
    record.regYear = today_[0];
    record.regMonthDay = today_[1];
    std::uint16_t id = nextFreeId();
    // A cursor past the last slot counts as full without calling the store.
    int16_t written = id == 0 ? int16_t{TL_STORE_FULL} : store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
    if (written == TL_STORE_FULL) {
        // A full store gets one more try with an id from the takeDeletedId callback, when one is
        // set.
        id = options_.takeDeletedId ? options_.takeDeletedId() : 0;
        written = id == 0 ? int16_t{TL_STORE_FULL} : store_.TL_writeKojin(&record, &id, core::kKeepFavourites, 0);
        if (written == TL_STORE_FULL) {
            result_.status = CsvImportStatus::StoppedAtEntryLimit;
            result_.messageId = toInt(StringId::ImportStoppedIndividualLimit);
            return false;
        }
    }
    if (written != 0) {
        // Any other nonzero code from the store stops the import as a store failure at step 62.
        fail(62);
        return false;
    }
    individuals_.add(id, std::move(key), checkValue);
    if (checked.idNumber != 0) idForNumber_[checked.idNumber] = id;
    ++individualCount_;
    ++result_.written;
    if (knownNumbers_.isRespelling(record)) ++result_.respelled;
    if (options_.entryAdded) options_.entryAdded(id);
    return true;
}

bool Import::group(const CsvRow& row, CheckedGroupRow checked) {
    // Every group row is logged first. Once the group limit is reached, later group rows are still
    // logged but never written, while individual rows continue.
    logRow(row, checked.codes);
    // A refused group row is in the log, so the summary counts it too.
    if (checked.refused()) ++result_.refused;
    if (checked.refused() || result_.groupLimitReached) return true;
    std::vector<std::uint16_t> members;
    for (int number : checked.memberNumbers) {
        auto found = idForNumber_.find(number);
        // Member numbers with no earlier individual row are left out silently.
        if (found != idForNumber_.end()) members.push_back(found->second);
    }
    GroupKey key{checked.record.name, checked.record.reading};
    // A group whose name and reading already exist is skipped without counting as a duplicate.
    if (groups_.find(key)) return true;
    GroupRecord& record = checked.record;
    record.regYear = today_[0];
    record.regMonthDay = today_[1];
    // Id 0 leaves the choice of the group's id to the store.
    std::uint16_t id = 0;
    int16_t written = store_.TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(),
                                           options_.writerVersion, 1, 0);
    // A full group table is not fatal: the flag is set and the import goes on.
    if (written == TL_STORE_FULL) {
        result_.groupLimitReached = true;
        return true;
    }
    if (written != 0) {
        fail(68);
        return false;
    }
    groups_.add(id, std::move(key));
    ++result_.groupsWritten;
    if (options_.entryAdded) options_.entryAdded(id);
    return true;
}

void Import::reportProgress(const CsvRowReader& reader, std::size_t total, std::size_t& rows) {
    // Progress is reported on every 64th row, counted in bytes of the body.
    if (options_.progress && ++rows % 64 == 0) options_.progress(reader.offset(), total);
}

CsvImportResult Import::run(std::string_view file) {
    // A reason noted with a failure is that of the failure, never an older one.
    errno = 0;
    if (holdsNothing(file)) {
        result_.status = CsvImportStatus::Empty;
        result_.messageId = toInt(StringId::NothingToImport);
        return result_;
    }
    // Removing the mark lets the header checks see the first header byte; utf8_ makes the row
    // checks and the log treat the text as UTF-8.
    if (hasUtf8ByteOrderMark(file)) {
        utf8_ = true;
        file.remove_prefix(kByteOrderMark.size());
    }
    auto [year, monthDay] = registrationDateToday();
    today_[0] = year;
    today_[1] = monthDay;

    RowCheckSettings settings;
    settings.sealWith = options_.sealWith;
    settings.utf8 = utf8_;
    settings.codePage = options_.codePage;
    settings.unmarkedLineType = options_.unmarkedLineType;
    std::string_view body = file;
    std::size_t firstLine = 1;
    std::optional<DeviceHeader> device;

    // Phonebook and device files must pass a header check, which also decides the password form;
    // Mapped files are read from the first line, with plain passwords.
    switch (options_.kind) {
        case CsvFileKind::Phonebook: {
            HeaderCheck header = checkPhonebookHeader(file);
            if (!header.accepted) {
                result_.status = CsvImportStatus::HeaderRefused;
                result_.messageId = toInt(StringId::NotPhonebookCsv);
                return result_;
            }
            result_.sealedPasswords = header.sealedPasswords;
            settings.passwords = header.sealedPasswords ? PasswordForm::Sealed : PasswordForm::Legacy;
            body = file.substr(header.bodyOffset);
            firstLine = header.bodyLineNumber;
            break;
        }
        case CsvFileKind::DeviceAddressBook: {
            CsvRowReader first(file);
            CsvRow row;
            if (first.next(row)) device = readDeviceHeader(row);
            if (!device) {
                result_.status = CsvImportStatus::NotDeviceFile;
                result_.messageId = toInt(StringId::NotDeviceAddressBookCsv);
                return result_;
            }
            result_.deviceKind = device->kind;
            // Only device kind 0 is imported; any other kind returns with the kind number set for
            // the refusal message.
            if (device->kind != 0) {
                result_.status = CsvImportStatus::DeviceKindUnsupported;
                return result_;
            }
            result_.sealedPasswords = device->sealedPasswords;
            settings.passwords = device->sealedPasswords ? PasswordForm::Sealed : PasswordForm::Legacy;
            body = file.substr(first.offset());
            firstLine = first.lineNumber();
            break;
        }
        case CsvFileKind::Mapped:
            settings.passwords = PasswordForm::Plain;
            break;
    }

    // The store is touched only after the header is accepted, so a refused file changes nothing.
    if (!prepareStore()) return result_;

    CsvRowCheck check(settings);
    DeviceRowCheck deviceCheck(check);
    CsvRowReader reader(body, firstLine);
    CsvRow row;
    std::size_t rows = 0;
    while (reader.next(row)) {
        reportProgress(reader, body.size(), rows);
        if (row.blank()) continue;
        // Each row is what its own first column says, wherever it stands.
        if (options_.kind == CsvFileKind::Phonebook && row.text.front() == 'G') {
            if (!group(row, check.groupRow(row))) break;
            continue;
        }
        CheckedRow checked = options_.kind == CsvFileKind::Phonebook ? check.phonebookRow(row)
                             : options_.kind == CsvFileKind::Mapped  ? check.mappedRow(row, options_.fieldCodes)
                                                                     : deviceCheck.kind0Row(row);
        // individual returns false on a store failure or a full store, and both end the loop.
        if (!individual(row, checked)) break;
    }
    // The group-limit message is used only when no other message was set.
    if (result_.groupLimitReached && result_.messageId == 0)
        result_.messageId = toInt(StringId::ImportGroupLimitReached);
    // A final report of the full size marks the end even when the row count was not a multiple of
    // 64.
    if (options_.progress) options_.progress(body.size(), body.size());
    log_.finish();
    result_.log = log_.takeBytes();
    return result_;
}

}  // namespace

// True for Completed, StoreFailed, StoppedAtEntryLimit and any status other than the four listed;
// runCsvImport writes a log only in those cases.
bool CsvImportResult::headerAccepted() const {
    return status != CsvImportStatus::Empty && status != CsvImportStatus::HeaderRefused && status != CsvImportStatus::NotDeviceFile &&
           status != CsvImportStatus::DeviceKindUnsupported;
}

CsvImportResult importCsv(const core::StoreApi& store, std::string_view file, const CsvImportOptions& options,
                          const TextLookup& texts) {
    return Import(store, options, texts).run(file);
}

bool holdsNothing(std::string_view file) {
    if (hasUtf8ByteOrderMark(file)) file.remove_prefix(kByteOrderMark.size());
    // An empty file, a lone byte order mark, or only spaces, tabs, carriage returns and line feeds
    // all count as holding nothing.
    return file.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool hasUtf8ByteOrderMark(std::string_view file) {
    return file.starts_with(kByteOrderMark);
}

std::optional<platform::FileBytes> readCsvFile(const std::string& path, std::size_t maxBytes) {
    return platform::readWholeFile(path, maxBytes);
}

std::pair<std::uint16_t, std::uint16_t> registrationDateToday() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r gives the date in UTC, not local time.
    gmtime_r(&now, &utc);
    return {static_cast<std::uint16_t>(utc.tm_year + 1900),
            static_cast<std::uint16_t>((utc.tm_mon + 1) * 256 + utc.tm_mday)};
}

}  // namespace zentorix::interchange::csv
