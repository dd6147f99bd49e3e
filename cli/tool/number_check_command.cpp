// check BOOK --numbers: the telephone-number check of the phonebook, and
// --fix-format, which rewrites the valid fax numbers in one form after a
// backup copy of the file, and tells how many it left as they were.
#include <QFileInfo>
#include <string>

#include "cli_tool.h"
#include "entry_output.h"
#include "zentorix/platform/safe_replace.h"
#include "zentorix/numbers/number_actions.h"
#include "zentorix/numbers/number_region.h"

namespace zentorix::cli::tool {

namespace {

// Only the three exact lowercase spellings match, so "National" or an empty value gives nullopt
// and the caller reports a usage error.
std::optional<numbers::NumberForm> formOption(const QString& value) {
    if (value == QStringLiteral("national")) return numbers::NumberForm::National;
    if (value == QStringLiteral("digits")) return numbers::NumberForm::Digits;
    if (value == QStringLiteral("international")) return numbers::NumberForm::International;
    return std::nullopt;
}

// The field as show names it: an IP fax entry's address is no fax number.
const char* fieldName(const numbers::Finding& finding, const numbers::PhonebookSnapshot& book) {
    // Telephone findings are always "voice"; only fax-field findings reach the IP address tests
    // below.
    if (finding.field == numbers::NumberField::Telephone) return "voice";
    if (finding.kind == numbers::FindingKind::BadIpAddress) return "ip_address";
    // A finding with no entries has nothing to look up and is named "fax"; otherwise the first
    // listed entry's addressType decides the field name for every entry in the finding.
    const numbers::CheckedEntry* entry = finding.entries.empty() ? nullptr : book.entry(finding.entries.front());
    return entry != nullptr && entry->addressType == 1 ? "ip_address" : "fax";
}

// An id the snapshot does not hold gives an empty name rather than an error, so the row stays well
// formed.
std::string entryName(const numbers::PhonebookSnapshot& book, std::uint16_t id, int codePage) {
    const numbers::CheckedEntry* entry = book.entry(id);
    return entry == nullptr ? std::string() : utf8Of(entry->name, codePage);
}

// One line per finding: kind, field, number, group (0 for none), then each
// entry's id and name.
std::string findingsAsTsv(const numbers::CheckReport& report, const numbers::PhonebookSnapshot& book, int codePage) {
    std::string out;
    for (const numbers::Finding& finding : report.findings) {
        out += numbers::findingKindName(finding.kind);
        out += '\t';
        out += fieldName(finding, book);
        out += '\t';
        appendEscapedTsv(out, finding.number);
        // The group is printed even when it is 0, so every row starts with the same four columns;
        // a finding with two entries yields eight tab-separated fields.
        out += '\t' + std::to_string(finding.group);
        for (std::uint16_t id : finding.entries) {
            out += '\t' + std::to_string(id) + '\t';
            appendEscapedTsv(out, entryName(book, id, codePage));
        }
        out += '\n';
    }
    return out;
}

// The JSON is built by hand: region first, the three rewrite counts only when a plan exists,
// backup only when a file was made, then the findings. Unlike the TSV, group is left out when it
// is 0.
std::string findingsAsJson(const numbers::CheckReport& report, const numbers::PhonebookSnapshot& book,
                           const std::string& region, int codePage, const std::optional<numbers::RewritePlan>& plan,
                           const QString& backup) {
    std::string out = "{\"region\": ";
    appendJsonString(out, region);
    if (plan) {
        out += ", \"rewritten\": " + std::to_string(plan->rewrites.size());
        out += ", \"left_out\": " + std::to_string(plan->leftOut);
        out += ", \"too_long\": " + std::to_string(plan->tooLong);
    }
    if (!backup.isEmpty()) {
        out += ", \"backup\": ";
        appendJsonString(out, backup.toStdString());
    }
    out += ", \"findings\": [";
    bool first = true;
    for (const numbers::Finding& finding : report.findings) {
        // Each separator goes before its element, so no trailing comma appears; first stays true
        // when there are no findings.
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"kind\": ";
        appendJsonString(out, numbers::findingKindName(finding.kind));
        out += ", \"field\": ";
        appendJsonString(out, fieldName(finding, book));
        out += ", \"number\": ";
        appendJsonString(out, finding.number);
        if (finding.group != 0) out += ", \"group\": " + std::to_string(finding.group);
        out += ", \"entries\": [";
        for (std::size_t i = 0; i < finding.entries.size(); ++i) {
            if (i > 0) out += ", ";
            out += "{\"id\": " + std::to_string(finding.entries[i]) + ", \"name\": ";
            appendJsonString(out, entryName(book, finding.entries[i], codePage));
            out += '}';
        }
        out += "]}";
    }
    // An empty findings array closes on the same line as "[]}"; otherwise the closing bracket gets
    // its own line.
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

// BOOK.bak holds the file as it was before the rewrite, written whole
// before anything is changed.
platform::ReplaceResult backUp(const QString& path, QString& backup) {
    // The backup name is the absolute path plus ".bak"; it is set before the copy, so a failed
    // copy can still be reported under that name.
    backup = QFileInfo(path).absoluteFilePath() + QStringLiteral(".bak");
    return platform::replaceWithCopyOf(nativePath(backup), nativePath(path));
}

}  // namespace

// Every option is checked before the phonebook is opened, so a usage error returns kExitUsage
// without touching the file.
int runNumberCheck(Tool& tool, const Arguments& arguments) {
    // --repair belongs to the group check and is refused together with the number options.
    if (arguments.has("repair")) {
        tool.fail(
            tool.text(StringId::CliOptionsExclusive).arg(QStringLiteral("--repair"), QStringLiteral("--numbers")));
        return kExitUsage;
    }
    const bool json = arguments.option("format") == QStringLiteral("json");
    // json is false when --format is absent; this test rejects only a given value that is neither
    // json nor tsv, leaving TSV as the default.
    if (arguments.has("format") && !json && arguments.option("format") != QStringLiteral("tsv")) {
        tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--format"), arguments.option("format")));
        return kExitUsage;
    }
    std::optional<numbers::NumberForm> form;
    if (arguments.has("fix-format")) {
        form = formOption(arguments.option("fix-format"));
        if (!form) {
            tool.fail(tool.text(StringId::CliBadOptionValue)
                          .arg(QStringLiteral("--fix-format"), arguments.option("fix-format")));
            return kExitUsage;
        }
    }
    // An explicit --region is upper-cased before the known-region test, so "de" is checked as
    // "DE"; a region taken from the profile is not tested here.
    std::string region = arguments.has("region") ? arguments.option("region").toUpper().toStdString()
                                                 : numbers::numberRegion(tool.session().profile());
    if (arguments.has("region") && !numbers::isKnownRegion(region)) {
        tool.fail(tool.text(StringId::CliBadOptionValue).arg(QStringLiteral("--region"), arguments.option("region")));
        return kExitUsage;
    }
    // Reached when --region is absent and the profile yields no region.
    if (region.empty()) {
        tool.fail(tool.text(StringId::CliNumberRegionMissing));
        return kExitUsage;
    }

    OpenBook book(tool, arguments.positional[0]);
    // Only a rewrite opens the file for change; a plain check opens it for reading.
    if (!(form ? book.openForChange() : book.open())) return kExitFailure;
    const core::StoreApi& store = tool.store();
    const numbers::NumberReader reader(region);
    // A damaged phonebook is checked as far as it can be read, and said to be damaged.
    std::optional<numbers::PhonebookSnapshot> snapshot = numbers::readSnapshot(
        store, {}, {}, book.damaged() ? numbers::UnreadableRecord::KeepWhatWasRead : numbers::UnreadableRecord::Fail);
    if (!snapshot) {
        tool.failWithContext(book.path(), toInt(StringId::PhonebookReadError), 20, 44);
        return kExitFailure;
    }
    std::optional<numbers::RewritePlan> plan;
    QString backup;
    if (form) {
        // The plan is made whenever --fix-format is given, so its counts are reported even when
        // nothing needs rewriting.
        plan = numbers::planRewrites(*snapshot, reader, *form, tool.codePage());
        const std::vector<numbers::NumberRewrite>& rewrites = plan->rewrites;
        // With no rewrites, no backup is made, nothing is saved and no backup path is reported.
        if (!rewrites.empty()) {
            // The backup must succeed before anything is written; if it fails the phonebook is
            // left as it was and the error names the .bak path.
            if (const platform::ReplaceResult backedUp = backUp(book.path(), backup); !backedUp) {
                tool.failWithReason(backup, StringId::CliBackupNotMade, backedUp.error);
                return kExitFailure;
            }
            if (!numbers::writeNumbers(store, rewrites, false)) {
                tool.fail(book.path(), StringId::SaveFailed);
                return kExitFailure;
            }
            // A failed save has said why itself.
            if (!book.save()) return kExitFailure;
            // The findings that remain are those of the file as saved.
            if (!book.open() || !(snapshot = numbers::readSnapshot(store))) {
                tool.failWithContext(book.path(), toInt(StringId::PhonebookReadError), 20, 44);
                return kExitFailure;
            }
        }
    }
    // After a rewrite this is the snapshot read again from the saved file, so the reformatted
    // numbers are judged in their new form.
    numbers::CheckReport report =
        numbers::checkPhonebook(*snapshot, reader, tool.codePage(), numbers::extensionLineTest(store));
    std::string out = json ? findingsAsJson(report, *snapshot, region, tool.codePage(), plan, backup)
                           : findingsAsTsv(report, *snapshot, tool.codePage());
    // In TSV the rewrite counts follow the findings as key/value lines; the JSON already carries
    // them.
    if (!json && plan) {
        out += "rewritten\t" + std::to_string(plan->rewrites.size()) + '\n';
        out += "left_out\t" + std::to_string(plan->leftOut) + '\n';
        out += "too_long\t" + std::to_string(plan->tooLong) + '\n';
        if (!backup.isEmpty()) out += "backup\t" + backup.toStdString() + '\n';
    }
    // The report is written before the findings notice and the damage status, so it is printed
    // even when the exit status is not kExitOk.
    if (!writeOut(out)) return kExitFailure;
    if (!report.findings.empty())
        tool.fail(book.path(), tool.text(StringId::CliNumberFindings).arg(report.findings.size()));
    LeftOut leftOut;
    book.noteDamage(leftOut);
    // Damage takes precedence over findings in the exit status.
    if (!leftOut.empty()) return leftOut.exitStatus(tool, book.path());
    return report.findings.empty() ? kExitOk : kExitFindings;
}

}  // namespace zentorix::cli::tool
