// CSV files are outside bytes: the header check and the row reader must take
// any of them, and the reader must always move forward and keep its rows
// inside the input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/interchange/csv/row_reader.h"

using namespace zentorix::interchange::csv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HeaderCheck header = checkPhonebookHeader(bytes);
    if (header.accepted && (header.bodyOffset > bytes.size() || header.bodyLineNumber < 4)) std::abort();
    if (!header.accepted && header.sealedPasswords) std::abort();

    CsvRowReader reader(header.accepted ? bytes.substr(header.bodyOffset) : bytes);
    CsvRow row;
    std::size_t previous = 0;
    std::size_t rows = 0;
    while (reader.next(row)) {
        if (reader.offset() <= previous && rows > 0) std::abort();
        if (row.fields.empty()) std::abort();
        const char* begin = bytes.data();
        if (!row.text.empty() && (row.text.data() < begin || row.text.data() + row.text.size() > begin + size)) {
            std::abort();
        }
        std::size_t fieldBytes = 0;
        for (const auto& field : row.fields) fieldBytes += field.size();
        if (fieldBytes > size) std::abort();
        previous = reader.offset();
        ++rows;
    }
    if (!reader.atEnd()) std::abort();
    return 0;
}
