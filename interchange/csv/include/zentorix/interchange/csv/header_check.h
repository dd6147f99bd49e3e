#pragma once

// The marker and header lines of the phonebook CSV, and the check of a file's
// start against them.

#include <cstddef>
#include <string>
#include <string_view>

namespace zentorix::interchange::csv {

inline constexpr std::string_view kMarker = "TOLVANEX_DIALVANE_TOOL";
inline constexpr std::string_view kOlderMarker = "KELMOR_DAX_DIALVANE_TOOL";
inline constexpr std::string_view kVersion = "0070000";
inline constexpr std::string_view kOlderVersion = "0060000";

inline constexpr std::string_view kIndividualHeader =
    "FPBID,FPBCN,FPBNICKNAME,FPBCOM,FPBADDRT,FPBFAX,FPBIPFAX,FPBDN,FPBVNUM,FPBEMAIL,FPBMEMO,FPBCMODE,FPBFCODE,"
    "FPBPCODE,FPBMBOXID,FPBMBOXPS,FPBRLYID,FPBRLYPRN,FPBRLYNUM01,FPBRLYNUM02,FPBRLYNUM03,FPBRLYNUM04,FPBRLYNUM05,"
    "FPBRLYNUM06,FPBRLYNUM07,FPBRLYNUM08,FPBRLYNUM09,FPBRLYNUM10,FPBRLYNUM11,FPBRLYNUM12,FPBRLYNUM13,FPBRLYNUM14,"
    "FPBRLYNUM15,FPBRLYNUM16,FPBRLYNUM17,FPBRLYNUM18,FPBRLYNUM19,FPBRLYNUM20";
inline constexpr std::string_view kGroupHeader = "FPBGID,FPBGCN,FPBGNICKNAME,FPBGMEMCOUNT,FPBGMEMID";

// Lines 1 to 3 for a marker and version, each ending with CR LF.
std::string phonebookHeaderLines(std::string_view marker = kMarker, std::string_view version = kVersion);

struct HeaderCheck {
    bool accepted = false;
    // Version 0070000 and later carry sealed passwords; older files carry
    // them plain or in the legacy obfuscated form.
    bool sealedPasswords = false;
    std::size_t bodyOffset = 0;      // first byte after the header (and its comment line)
    std::size_t bodyLineNumber = 0;  // line number of that byte, from 1
};

// Checks the start of a phonebook CSV (after any byte-order mark). The marker
// is looked for in the first line only, so a memo that quotes it cannot
// change how an older file is read.
HeaderCheck checkPhonebookHeader(std::string_view data);

}  // namespace zentorix::interchange::csv
