/*
 * Turns phonebook entries into UTF-8 text on standard output as TSV, CSV or JSON. The escaping
 * helpers at the top are shared by both kinds of output. EntryTable streams one line or JSON
 * object per entry summary into a buffer and writes that buffer out each time it reaches kFlushAt;
 * finish() must come last, to close the JSON array and write what remains. showEntry reads one
 * full record from the store, builds a list of key/value Fields and renders them at once. For a
 * group it also lists the members, which in JSON are spliced into the same object before its
 * closing brace.
 */
#include "entry_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli_tool.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/platform/control_escape.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::cli::tool {

// Returns a new string; the append form is used when a line is being built in place.
std::string escapeTsv(std::string_view text) {
    std::string out;
    appendEscapedTsv(out, text);
    return out;
}

void appendEscapedTsv(std::string& out, std::string_view text) {
    // The TSV escaping rules live in the platform helper; this module only gives them its own
    // name.
    platform::appendEscapedControls(out, text);
}

void appendQuotedCsv(std::string& out, std::string_view text) {
    // A value holding no comma, quote, CR or LF is written bare, so abc stays abc while a,b
    // becomes "a,b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    // Inside the quoted form each quote is doubled: a"b becomes "a""b".
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // The byte is taken unsigned so that bytes at or above 0x80 are not negative: they skip
        // the control test below and are copied unchanged.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

namespace {

// A field of show: a text, or a number (written bare in JSON, as ls writes ids).
struct Field {
    std::string_view key;
    std::string value;
    // When true, the value is already decimal text and JSON writes it without quotes.
    bool number = false;
};

template <typename Number>
Field numberField(std::string_view key, Number value) {
    // std::to_string gives the decimal text, so an id of 42 is written 42 in both JSON and TSV.
    return {key, std::to_string(value), true};
}

// Fields as one JSON object, or as "key<TAB>value" lines.
std::string render(const std::vector<Field>& fields, OutputFormat format) {
    // JSON gives one object with no trailing newline, so callers either add the newline or splice
    // more into the object. TSV gives one key<TAB>value line per field, and only the value is
    // escaped.
    std::string out;
    if (format == OutputFormat::Json) {
        out += '{';
        bool first = true;
        for (const auto& [key, value, number] : fields) {
            // The separator goes before every field except the first, so no trailing comma is
            // left.
            if (!first) out += ", ";
            first = false;
            appendJsonString(out, key);
            out += ": ";
            if (number) {
                out += value;
            } else {
                appendJsonString(out, value);
            }
        }
        out += '}';
        return out;
    }
    // In TSV the number flag plays no part: every value is escaped the same way.
    for (const auto& [key, value, number] : fields) {
        out += key;
        out += '\t';
        appendEscapedTsv(out, value);
        out += '\n';
    }
    return out;
}

const char* kindOf(std::uint16_t id) {
    // The kind follows from the id alone, through isGroupId, and not from anything read from the
    // store.
    return core::isGroupId(id) ? "group" : "individual";
}

std::string dateOf(std::uint16_t year, std::uint16_t monthDay) {
    char text[16];
    // The high byte of monthDay is the month and the low byte the day: 0x0315 gives month 03 and
    // day 21. Even the widest values, a 5-digit year and 3-digit parts, use 14 characters and fit
    // in the buffer.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, static_cast<unsigned>(monthDay >> 8),
                  static_cast<unsigned>(monthDay & 0xFF));
    return text;
}

// What a password field holds, never its text: an old-format phonebook keeps
// its passwords plain, and they must not be taken for sealed ones.
std::string secretState(const char* field, std::size_t size) {
    // strnlen stops at the field size, so a field filled to the end with no NUL is still read only
    // within its buffer.
    const std::string_view value(field, ::strnlen(field, size));
    if (value.empty()) return "empty";
    // A negative result from SealedPlainLength marks text that is not in sealed form.
    return interchange::SealedPlainLength(value) >= 0 ? "sealed" : "set, not sealed";
}

std::string favouritesName(const core::StoreApi& store, int list, int codePage) {
    // A list number outside 1..TL_FAVOURITE_COUNT, including 0 for none, gives an empty name and
    // makes no store call.
    if (list < 1 || list > TL_FAVOURITE_COUNT) return {};
    // Zero-filled, with one byte beyond the name size.
    char name[TL_FAVOURITE_NAME_SIZE + 1] = {};
    store.TL_readOkonomi(static_cast<std::uint16_t>(list), name);
    return utf8Field(name, codePage);
}

std::optional<std::string> showIndividual(const core::StoreApi& store, std::uint16_t id, OutputFormat format,
                                          int codePage) {
    // An id past the individuals' range, an entry the store marks deleted, or a failed read all
    // give nothing, so show can report the entry as absent.
    if (id > TL_MAX_INDIVIDUALS || store.TL_IsDeletedIndex(id) == 1) return std::nullopt;
    KojinRecord record{};
    if (store.TL_readKojin(&record, id) != TL_OK) return std::nullopt;
    // Cuts each text field at its NUL and converts it with the code page of record texts.
    auto text = [codePage](const auto& buffer) { return utf8Field(buffer, codePage); };
    // When addressType is 1 the faxNumber field is written under the key ip_address, otherwise
    // under fax_number. The two password fields give only their state, through secretState.
    std::vector<Field> fields = {
        numberField("id", id),
        {"kind", kindOf(id)},
        {"registered", dateOf(record.regYear, record.regMonthDay)},
        {"name", text(record.name)},
        {"reading", text(record.reading)},
        {"company", text(record.affiliation)},
        {"address_type", record.addressType == 1 ? "ip" : "fax"},
        {record.addressType == 1 ? "ip_address" : "fax_number", text(record.faxNumber)},
        {"speed_dial", text(record.speedDial)},
        {"voice_number", text(record.telNumber)},
        {"email", text(record.email)},
        {"memo", text(record.memo)},
        {"f_code", text(record.fCode)},
        {"p_code", secretState(record.pCode, sizeof record.pCode)},
        {"box_id", text(record.boxId)},
        {"box_password", secretState(record.boxPassword, sizeof record.boxPassword)},
        {"relay_id", text(record.relayId)},
        {"broadcast_numbers", text(record.broadcastNumbers)},
        numberField("line_type", record.lineType),
        numberField("favourites", record.favourite),
        {"favourites_name", favouritesName(store, record.favourite, codePage)},
        numberField("comm_mode", record.commMode),
        numberField("detail_kind", record.detailKind),
        numberField("relay_print", record.relayPrint),
    };
    std::string out = render(fields, format);
    // render leaves the JSON object without a newline; TSV lines already end in one.
    if (format == OutputFormat::Json) out += '\n';
    return out;
}

std::optional<std::string> showGroup(const core::StoreApi& store, std::uint16_t id, OutputFormat format, int codePage) {
    // Groups are read through their own reader, and a reader that does not open means there is no
    // such group.
    core::GroupReader reader(store, id);
    if (!reader.opened()) return std::nullopt;
    GroupRecord record{};
    GroupStamp stamp{};
    if (reader.readRecord(record, &stamp) != TL_OK) return std::nullopt;
    // The unlimited flag is believed only when the stamp carries this magic value; otherwise
    // unlimited is reported as no.
    const bool stamped = stamp.magic == 0x7F1F;
    std::vector<Field> fields = {
        numberField("id", id),
        {"kind", kindOf(id)},
        {"registered", dateOf(record.regYear, record.regMonthDay)},
        {"name", utf8Field(record.name, codePage)},
        {"reading", utf8Field(record.reading, codePage)},
        numberField("favourites", record.favourite),
        {"favourites_name", favouritesName(store, record.favourite, codePage)},
        numberField("member_slots", record.memberCount),
        {"unlimited", stamped && stamp.unlimited != 0 ? "yes" : "no"},
    };
    // Members: id, name, fax number; a member naming a missing entry is "missing".
    std::vector<std::vector<Field>> members;
    // The loop is capped at one more than the individuals' maximum, so the member list can never
    // grow without end.
    for (int step = 0; step <= TL_MAX_INDIVIDUALS; ++step) {
        EntrySummary member{};
        int16_t result = reader.readMember(member);
        // TL_ERR_GENERAL, or any result other than OK or a missing member, ends the list. A
        // missing member is still listed, with state missing and an empty name and number.
        if (result == TL_ERR_GENERAL) break;
        if (result != TL_OK && result != TL_ERR_MISSING_MEMBER) break;
        members.push_back({numberField("id", member.entryId),
                           {"state", result == TL_OK ? "present" : "missing"},
                           {"name", result == TL_OK ? utf8Field(member.name, codePage) : std::string()},
                           {"fax_number", result == TL_OK ? utf8Field(member.faxNumber, codePage) : std::string()}});
    }
    // members counts what was actually read, which can differ from the member_slots stored in the
    // record.
    fields.push_back(numberField("members", members.size()));
    if (format == OutputFormat::Json) {
        std::string out = render(fields, format);
        // render closed the object with a brace; removing it lets member_list go inside the same
        // object, and the brace is put back after the array.
        out.pop_back();  // the closing brace: the member list goes inside
        out += ", \"member_list\": [";
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) out += ", ";
            out += render(members[i], format);
        }
        out += "]}\n";
        return out;
    }
    std::string out = render(fields, format);
    // In TSV each member is one line starting with member, followed by its values only,
    // tab-separated: id, state, name, fax_number.
    for (const auto& member : members) {
        out += "member";
        for (const auto& [key, value, number] : member) {
            out += '\t';
            appendEscapedTsv(out, value);
        }
        out += '\n';
    }
    return out;
}

}  // namespace

EntryTable::EntryTable(OutputFormat format, int codePage) : format_(format), codePage_(codePage) {
    // Reserving past the flush limit keeps the buffer from reallocating while the entry that
    // crosses the limit is appended. JSON output opens its array here, and finish closes it.
    out_.reserve(kFlushAt + 4096);
    if (format_ == OutputFormat::Json) out_ += "[";
}

void EntryTable::appendText(std::string_view bytes) {
    // Most fields are ASCII (numbers, addresses): those are appended as they are.
    std::string converted;
    // Conversion is needed only when some byte is 0x80 or above; pure ASCII reads the same in the
    // code page and in UTF-8.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        // bytes now points into converted, which lives until this function returns, long enough
        // for the escaping below.
        converted = platform::decodeCodePageToUtf8(bytes, codePage_).text;
        bytes = converted;
    }
    switch (format_) {
        case OutputFormat::Tsv:
            appendEscapedTsv(out_, bytes);
            break;
        case OutputFormat::Csv:
            appendQuotedCsv(out_, bytes);
            break;
        case OutputFormat::Json:
            appendJsonString(out_, bytes);
            break;
    }
}

void EntryTable::add(const EntrySummary& summary) {
    const std::string id = std::to_string(summary.entryId);
    // A group has a name and a reading only; whatever else its summary holds
    // is not the group's.
    const bool group = core::isGroupId(summary.entryId);
    // For a group the four fields that belong only to individuals are empty views, so TSV and CSV
    // lines still have eight columns: id, kind and six texts.
    const std::array<std::string_view, 6> texts = {
        fieldBytes(summary.name),
        fieldBytes(summary.reading),
        group ? std::string_view() : fieldBytes(summary.affiliation),
        group ? std::string_view() : fieldBytes(summary.faxNumber),
        group ? std::string_view() : fieldBytes(summary.telNumber),
        group ? std::string_view() : fieldBytes(summary.email),
    };
    static constexpr std::array<std::string_view, 6> keys = {"name",    "reading",      "company",
                                                             "address", "voice_number", "email"};
    // In JSON a group gets only the name and reading keys, not empty values for the rest.
    const std::size_t jsonTexts = group ? 2 : texts.size();
    const std::string_view kind = kindOf(summary.entryId);
    switch (format_) {
        case OutputFormat::Tsv:
        case OutputFormat::Csv: {
            const char separator = format_ == OutputFormat::Tsv ? '\t' : ',';
            out_ += id;
            out_ += separator;
            out_ += kind;
            for (std::string_view text : texts) {
                out_ += separator;
                appendText(text);
            }
            // CSV lines end in CR LF, TSV lines in LF.
            out_ += format_ == OutputFormat::Tsv ? "\n" : "\r\n";
            break;
        }
        case OutputFormat::Json: {
            // Every object after the first is preceded by a comma, and each object starts on a new
            // line.
            out_ += first_ ? "\n" : ",\n";
            out_ += "{\"id\": ";
            out_ += id;
            out_ += ", \"kind\": \"";
            out_ += kind;
            out_ += '"';
            for (std::size_t i = 0; i < jsonTexts; ++i) {
                out_ += ", ";
                appendJsonString(out_, keys[i]);
                out_ += ": ";
                appendText(texts[i]);
            }
            if (!group) {
                out_ += ", \"address_type\": ";
                out_ += summary.addressType == 1 ? "\"ip\"" : "\"fax\"";
            }
            out_ += '}';
            break;
        }
    }
    first_ = false;
    // Writing only once the buffer reaches kFlushAt keeps memory near one block plus one entry,
    // however long the listing.
    if (out_.size() >= kFlushAt) flush();
}

void EntryTable::flush() {
    // A failed write is remembered, not returned, and the buffer is cleared either way; finish
    // reports the failure.
    if (!writeOut(out_)) failed_ = true;
    out_.clear();
}

bool EntryTable::finish() {
    // With no entries the output is [] followed by a newline; otherwise the closing bracket goes
    // on its own line after the last object.
    if (format_ == OutputFormat::Json) out_ += first_ ? "]\n" : "\n]\n";
    flush();
    return !failed_;
}

std::optional<std::string> showEntry(const core::StoreApi& store, std::uint16_t id, OutputFormat format, int codePage) {
    // Groups and individuals are told apart by id alone and are read by different paths.
    if (core::isGroupId(id)) return showGroup(store, id, format, codePage);
    return showIndividual(store, id, format, codePage);
}

}  // namespace zentorix::cli::tool
