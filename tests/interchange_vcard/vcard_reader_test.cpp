// The vCard reader on files as phones, mail programs and address books write them.
#include "zentorix/interchange/vcard/vcard_reader.h"

#include <gtest/gtest.h>

#include "vcard_test_support.h"
#include "zentorix/interchange/vcard/address_book_messages.h"
#include "zentorix/interchange/vcard/vcard_writer.h"

using namespace zentorix::interchange::vcard;
using namespace zentorix::vcard_testing;

namespace {

// One expected contact per input file. Fields are set by position in this order: name, input,
// displayName, reading, ordered, then organization, voice, email and note. The last four default
// to empty, so a short case can stop after `ordered`.
struct ReadCase {
    const char* name;
    std::string input;
    std::string displayName;
    std::string reading;
    // Compared with orderedFaxNumbers(), not with file order. In mail_program_30 the file lists
    // the work fax, then the home fax, then the grouped untyped fax. The expected list is Primary,
    // Business, Home. In address_book_40 the untyped fax also comes ahead of the PREF=1 work fax.
    std::vector<FaxNumber> ordered;  // orderedFaxNumbers()
    std::string organization = {};
    std::string voice = {};
    std::string email = {};
    std::string note = {};
};

// Builds one vCard input per writer style. A case passes only if readVcards turns its input into
// exactly one contact with these fields.
std::vector<ReadCase> readCases() {
    // Worked traces of the expectations. Quoted-printable soft breaks join lines. In phone_21 the
    // NOTE's continuation keeps its leading space, so the two halves come back with a space
    // between them. True folding drops one space or tab: "Lo" + " ng Na" + "\tme" becomes "Long
    // Name". Escaped 3.0 text loses its backslashes ("\\," to ",", "\\n" to newline, "\\;" to
    // ";"). ORG's components are joined by a space. Tel URIs are percent-decoded and lose their
    // ";ext=" parameter.
    std::vector<ReadCase> cases;
    // A phone's 2.1: Shift-JIS in quoted-printable, soft line breaks, the
    // reading in SOUND;X-IRMC-N, 2.1's bare FAX;WORK parameters.
    cases.push_back({"phone_21_shift_jis_quoted_printable",
                     crlf({"BEGIN:VCARD", "VERSION:2.1",
                           "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(sjis("山田")) + ";" +
                               quotedPrintable(sjis("太郎")) + ";;;",
                           "SOUND;X-IRMC-N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:" +
                               quotedPrintable(sjis("ﾔﾏﾀﾞ")) + ";" + quotedPrintable(sjis("ﾀﾛｳ")) + ";;;",
                           "TEL;FAX;WORK:03-1234-5678", "TEL;CELL:090-1111-2222",
                           "NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(sjis("毎週")) + "=",
                           " " + quotedPrintable(sjis("月曜")), "END:VCARD"}),
                     "山田 太郎",
                     "ﾔﾏﾀﾞ ﾀﾛｳ",
                     {{FaxKind::Business, "03-1234-5678"}},
                     "",
                     "090-1111-2222",
                     "",
                     "毎週 月曜"});
    // Raw Shift-JIS whose trail byte is a backslash (ソ is 83 5C) must not escape the separator.
    cases.push_back({"phone_21_shift_jis_backslash_trail_byte",
                     crlf({"BEGIN:VCARD", "VERSION:2.1", "N;CHARSET=SHIFT_JIS:" + sjis("ソニー") + ";" + sjis("ソラ"),
                           "ORG;CHARSET=SHIFT_JIS:" + sjis("表示"), "TEL;HOME;FAX:06-9999-0000", "END:VCARD"}),
                     "ソニー ソラ",
                     "",
                     {{FaxKind::Home, "06-9999-0000"}},
                     "表示"});
    // No CHARSET and not UTF-8: the phone's own code page.
    cases.push_back({"phone_21_without_charset",
                     crlf({"BEGIN:VCARD", "VERSION:2.1", "FN:" + sjis("佐藤"), "TEL;FAX:011-222-3333", "END:VCARD"}),
                     "佐藤",
                     "",
                     {{FaxKind::Primary, "011-222-3333"}}});
    // A mail program's 3.0: escapes, TYPE lists in both spellings, a grouped property, SORT-STRING.
    cases.push_back(
        {"mail_program_30",
         crlf({"BEGIN:VCARD", "VERSION:3.0", "FN:Anna Berg\\, PhD", "N:Berg;Anna;;;", "ORG:Example AG;Sales",
               "TEL;TYPE=WORK,FAX:+49 30 1234567", "TEL;TYPE=HOME;TYPE=FAX:+49 30 7654321",
               "item1.TEL;type=fax:+49 30 555", "TEL;TYPE=VOICE:+49 30 1", "EMAIL;TYPE=INTERNET:anna@example.com",
               "SORT-STRING:Berg", "NOTE:two\\nlines\\; one note", "END:VCARD"}),
         "Anna Berg, PhD",
         "Berg",
         {{FaxKind::Primary, "+49 30 555"}, {FaxKind::Business, "+49 30 1234567"}, {FaxKind::Home, "+49 30 7654321"}},
         "Example AG Sales",
         "+49 30 1",
         "anna@example.com",
         "two\nlines; one note"});
    // 4.0 with tel: URIs (quoted TYPE list, percent-encoding, URI parameters) and X-PHONETIC names.
    cases.push_back({"address_book_40",
                     crlf({"BEGIN:VCARD", "VERSION:4.0", "FN:山田 花子", "X-PHONETIC-LAST-NAME:ヤマダ",
                           "X-PHONETIC-FIRST-NAME:ハナコ", "SORT-STRING:ignored",
                           "TEL;VALUE=uri;TYPE=\"fax,work\";PREF=1:tel:+81-3-1234-5678;ext=9",
                           "TEL;VALUE=uri;TYPE=fax:tel:0120%2C%2312", "END:VCARD"}),
                     "山田 花子",
                     "ヤマダ ハナコ",
                     {{FaxKind::Primary, "0120,#12"}, {FaxKind::Business, "+81-3-1234-5678"}}});
    // Folding: a space or a tab starts a continuation, even inside a character.
    cases.push_back({"folded_lines",
                     std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Lo\r\n ng Na\r\n\tme \xE5\r\n \xB1\xB1\r\n"
                                 "TEL;TYPE=fax:12\r\n 34\r\nEND:VCARD\r\n"),
                     "Long Name 山",
                     "",
                     {{FaxKind::Primary, "1234"}}});
    // A byte-order mark, LF line ends and the UTF-8 default of 3.0.
    cases.push_back({"utf8_bom_lf",
                     "\xEF\xBB\xBF"
                     "BEGIN:VCARD\nVERSION:3.0\nFN:Émile\nTEL;TYPE=FAX:1\nEND:VCARD\n",
                     "Émile",
                     "",
                     {{FaxKind::Primary, "1"}}});
    // Malformed UTF-8 stays visible as U+FFFD, never as a guess.
    cases.push_back({"malformed_utf8",
                     crlf({"BEGIN:VCARD", "VERSION:4.0", "FN;CHARSET=UTF-8:A\xFF", "TEL;TYPE=fax:1", "END:VCARD"}),
                     "A\xEF\xBF\xBD",
                     "",
                     {{FaxKind::Primary, "1"}}});
    // No FN: the name from N; an AGENT vCard inside is skipped.
    cases.push_back({"nested_agent_21",
                     crlf({"BEGIN:VCARD", "VERSION:2.1", "N:Doe;Jane", "AGENT:", "BEGIN:VCARD", "VERSION:2.1",
                           "FN:Agent Smith", "TEL;FAX:999", "END:VCARD", "TEL;WORK;FAX:123", "END:VCARD"}),
                     "Doe Jane",
                     "",
                     {{FaxKind::Business, "123"}}});
    // Cases that give no reading expect it empty. This covers 4.0 without X-PHONETIC and cards
    // where N alone gives the display name.
    return cases;
}

// Parameterised over readCases(); each ReadCase becomes one test instance.
class VcardReadCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(VcardReadCase, ReadsTheContact) {
    const ReadCase& c = GetParam();
    ContactBook book = readVcards(c.input);
    // On failure, the step and line where the reader refused are printed.
    ASSERT_TRUE(book.read()) << "step " << book.contextStep << " line " << book.errorLine;
    // The nested_agent_21 case relies on this. The inner AGENT card and its fax 999 must not
    // become a second contact.
    ASSERT_EQ(book.contacts.size(), 1u);
    const Contact& contact = book.contacts.front();
    // displayName() falls back to N when there is no FN. Family and given name are joined by a
    // space, as in "Doe Jane".
    EXPECT_EQ(contact.displayName(), c.displayName);
    EXPECT_EQ(contact.reading, c.reading);
    // Each fax number's kind comes from its TYPE parameters. FAX with WORK gives Business, FAX
    // with HOME gives Home, and FAX alone gives Primary.
    EXPECT_EQ(contact.orderedFaxNumbers(), c.ordered);
    EXPECT_EQ(contact.organization, c.organization);
    EXPECT_EQ(contact.voiceNumber, c.voice);
    EXPECT_EQ(contact.email, c.email);
    EXPECT_EQ(contact.note, c.note);
    // Every case's card starts on the file's first line. A leading byte-order mark, as in
    // utf8_bom_lf, must not shift this count.
    EXPECT_EQ(contact.firstLine, 1u);
}

// Each instance is named after its case. The names must stay unique and made of letters, digits
// and underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Files, VcardReadCase, ::testing::ValuesIn(readCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Expected outcome of an input the reader refuses: a status, a step and the line it reports.
struct RefusedCase {
    const char* name;
    std::string input;
    VcardReadStatus status;
    int step;
    std::size_t line;
    // Left default-constructed except where a case needs a small limit to trip.
    VcardLimits limits = {};
};

std::vector<RefusedCase> refusedCases() {
    const std::string card = crlf({"BEGIN:VCARD", "VERSION:3.0", "FN:A", "END:VCARD"});
    VcardLimits shortLines;
    shortLines.maxLineBytes = 16;
    VcardLimits twoContacts;
    twoContacts.maxContacts = 2;
    VcardLimits shallow;
    shallow.maxNesting = 2;
    return {
        {"junk", "PK\x03\x04 not a vCard\r\n", VcardReadStatus::NotVcard, kStepNotVcard, 1},
        {"csv_file", "name,fax\r\nA,123\r\n", VcardReadStatus::NotVcard, kStepNotVcard, 1},
        {"junk_after_a_vcard", card + "garbage\r\n", VcardReadStatus::NotVcard, kStepNotVcard, 5},
        {"truncated_only_card", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nTEL;TYPE=fax:12", VcardReadStatus::Truncated,
         kStepTruncated, 1},
        {"truncated_in_a_soft_break", crlf({"BEGIN:VCARD", "VERSION:2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:abc="}),
         VcardReadStatus::Truncated, kStepTruncated, 1},
        {"line_too_long", crlf({"BEGIN:VCARD", "FN:0123456789012345678", "END:VCARD"}), VcardReadStatus::BeyondLimits,
         kStepBeyondLimits, 2, shortLines},
        {"folded_line_too_long", crlf({"BEGIN:VCARD", "FN:0123456", " 789012345678", "END:VCARD"}),
         VcardReadStatus::BeyondLimits, kStepBeyondLimits, 2, shortLines},
        {"too_many_contacts", card + card + card, VcardReadStatus::BeyondLimits, kStepBeyondLimits, 9, twoContacts},
        {"nested_too_deep", crlf({"BEGIN:VCARD", "BEGIN:VCARD", "BEGIN:VCARD", "END:VCARD", "END:VCARD", "END:VCARD"}),
         VcardReadStatus::BeyondLimits, kStepBeyondLimits, 3, shallow},
    };
}

class VcardRefusedCase : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(VcardRefusedCase, IsRefusedWithTheFileMessage) {
    const RefusedCase& c = GetParam();
    // Unlike the read cases, this passes 932 and the case's limits explicitly.
    ContactBook book = readVcards(c.input, 932, c.limits);
    EXPECT_EQ(book.status, c.status);
    // Every refusal carries the same message id, whatever its status. Only status, step and line
    // tell the reasons apart.
    EXPECT_EQ(book.messageId, kMessageFileUnusable);
    EXPECT_EQ(book.contextStep, c.step);
    EXPECT_EQ(book.errorLine, c.line);
    // Nothing read before the refusal is kept. In too_many_contacts the first two cards were
    // complete and are still dropped.
    EXPECT_TRUE(book.contacts.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, VcardRefusedCase, ::testing::ValuesIn(refusedCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Our own export of an empty phonebook is such a file: nothing to import, not
// a refusal.
TEST(VcardEmpty, BlankInputHasNothingToImport) {
    // An empty string, blank CRLF lines, a byte-order mark alone, and whitespace followed by a
    // control byte.
    for (std::string_view input : {std::string_view(""), std::string_view("\r\n\r\n"),
                                   std::string_view("\xEF\xBB\xBF"), std::string_view(" \t\n\x1A")}) {
        ContactBook book = readVcards(input);
        EXPECT_EQ(book.status, VcardReadStatus::Empty) << input;
        // Blank input gets the NothingToImport message, not kMessageFileUnusable.
        EXPECT_EQ(book.messageId, zentorix::toInt(zentorix::StringId::NothingToImport));
        EXPECT_TRUE(book.contacts.empty());
    }
}

// Contrast with truncated_only_card, which is refused. A cut-off last card is tolerated when
// complete cards come before it.
TEST(VcardUnfinished, TheCardsBeforeALastCardWithoutEndAreRead) {
    const std::string card = crlf({"BEGIN:VCARD", "VERSION:3.0", "FN:A", "TEL;TYPE=fax:11", "END:VCARD"});
    ContactBook book = readVcards(card + card + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut Off\r\nTEL;TYPE=fax:12");
    ASSERT_TRUE(book.read());
    EXPECT_EQ(book.contacts.size(), 2u);
    EXPECT_EQ(book.unfinishedCardLine, 11u);
    // The name of the unfinished card comes from its FN, so the caller can say which contact was
    // lost.
    EXPECT_EQ(book.unfinishedCardName, "Cut Off");
    // A whole file says nothing of the kind.
    EXPECT_EQ(readVcards(card).unfinishedCardLine, 0u);
}

// Four cards in order: a 4.0 contact with a UID and a fax, a 4.0 KIND:group, a 3.0 list marked by
// X- list properties, and a plain 3.0 contact with only an e-mail.
TEST(VcardLists, GroupsOfBothFormsKnowTheirMembers) {
    const std::string file = crlf({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "UID:urn:uuid:a1",
        "FN:Alice",
        "TEL;TYPE=fax:1",
        "END:VCARD",  //
        "BEGIN:VCARD",
        "VERSION:4.0",
        "KIND:group",
        "FN:Team",
        "MEMBER:urn:uuid:a1",
        "MEMBER:mailto:bob@example.com",
        "END:VCARD",  //
        "BEGIN:VCARD",
        "VERSION:3.0",
        "UID:pas-id-LIST",
        "FN:Evolution list",
        "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=a1;X-EVOLUTION-DEST-EMAIL-NUM=0;X-EVOLUTION-DEST-NAME=Alice:Alice "
        "<alice@example.com>",
        "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=pas-id-LIST;X-EVOLUTION-DEST-IS-LIST=TRUE:Evolution list",
        "EMAIL:carol@example.com",
        "X-EVOLUTION-LIST-SHOW-ADDRESSES:TRUE",
        "X-EVOLUTION-LIST:TRUE",
        "END:VCARD",  //
        "BEGIN:VCARD",
        "VERSION:3.0",
        "FN:Dave",
        "EMAIL:dave@example.com",
        "END:VCARD",
    });
    ContactBook book = readVcards(file);
    ASSERT_TRUE(book.read());
    ASSERT_EQ(book.contacts.size(), 4u);
    // findUid returns the contact's index in `contacts`.
    EXPECT_EQ(book.findUid("urn:uuid:a1"), 0u);
    EXPECT_EQ(book.findUid("A1"), std::nullopt);  // UIDs compare exactly

    const Contact& group = book.contacts[1];
    EXPECT_TRUE(group.isList);
    // Each Member is {uid, email}. "MEMBER:urn:uuid:a1" yields uid "a1" with the "urn:uuid:"
    // prefix gone, while findUid above matches the full "urn:uuid:a1". "mailto:" is likewise
    // stripped to leave the address.
    EXPECT_EQ(group.members, (std::vector<Member>{{"a1", ""}, {"", "bob@example.com"}}));

    const Contact& list = book.contacts[2];
    EXPECT_TRUE(list.isList);
    EXPECT_EQ(list.email, "");  // a list's e-mails are members, not its address
    // The list's EMAIL lines become members. A contact-UID parameter gives the uid and drops the
    // "Alice <…>" display text. A bare EMAIL becomes an e-mail member.
    EXPECT_EQ(list.members, (std::vector<Member>{{"a1", ""}, {"pas-id-LIST", ""}, {"", "carol@example.com"}}));

    EXPECT_FALSE(book.contacts[3].isList);
    EXPECT_EQ(book.contacts[3].email, "dave@example.com");

    // The picker offers the contact with a fax number and the two lists, not Dave.
    std::vector<PickableContact> rows = pickableContacts(book);
    // Dave, index 3, has no fax and is not a list, so only three rows appear. They are in contact
    // order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 0u);
    EXPECT_FALSE(rows[0].isList);
    // faxNumbers here is a count of the contact's fax numbers.
    EXPECT_EQ(rows[0].faxNumbers, 1u);
    EXPECT_EQ(rows[1].displayName, "Team");
    EXPECT_TRUE(rows[1].isList);
    EXPECT_EQ(rows[2].index, 2u);
}

TEST(VcardLists, AppendingKeepsEarlierContactsAndIndexesUids) {
    ContactBook book = readVcards(crlf({"BEGIN:VCARD", "UID:x", "FN:X", "END:VCARD"}));
    // appendVcards adds after the existing contacts, so the new UID indexes as 1.
    ASSERT_TRUE(appendVcards(book, crlf({"BEGIN:VCARD", "UID:y", "FN:Y", "END:VCARD"})));
    EXPECT_EQ(book.findUid("y"), 1u);
    // A failed append sets the book's status, here NotVcard.
    EXPECT_FALSE(appendVcards(book, "junk"));
    EXPECT_EQ(book.status, VcardReadStatus::NotVcard);
    EXPECT_EQ(book.contacts.size(), 2u);  // what was read before stays for the caller to judge
}

// Forty 3-byte characters give 120 bytes, so "FN:" plus the value needs at least one fold at 75
// bytes.
TEST(VcardWriterTest, FoldsAtSeventyFiveBytesWithoutSplittingCharacters) {
    VcardWriter writer;
    std::string name;
    for (int i = 0; i < 40; ++i) name += "山";  // 120 bytes
    writer.text("FN", name);
    const std::string& bytes = writer.bytes();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // end - start is the physical line's length without its CRLF.
        EXPECT_LE(end - start, 75u);
        // No line begins with a continuation byte, other than the fold's space.
        std::string_view line(bytes.data() + start, end - start);
        if (start != 0) {
            ASSERT_EQ(line.front(), ' ');
            // A byte of the form 10xxxxxx after the fold's space would mean a UTF-8 sequence was
            // split across lines.
            EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80);
        }
        start = end + 2;
    }
    // The writer was not given begin(), so BEGIN and END are added here. Unfolding must restore
    // all 120 bytes.
    ContactBook book = readVcards("BEGIN:VCARD\r\n" + bytes + "END:VCARD\r\n");
    ASSERT_TRUE(book.read());
    EXPECT_EQ(book.contacts[0].formattedName, name);
}

TEST(VcardWriterTest, EscapesTextAndTelUrisComeBackUnchanged) {
    VcardWriter writer;
    writer.begin();
    writer.text("FN", "a,b;c\\d\r\ne");
    writer.telephone("fax,work", "0-1 (2) #3,4;5*6");
    writer.end();
    // In the tel: URI, space becomes %20, '#' %23, ',' %2C and ';' %3B. Digits, '-', '(', ')' and
    // '*' stay as they are.
    EXPECT_NE(writer.bytes().find("TEL;VALUE=uri;TYPE=fax,work:tel:0-1%20(2)%20%233%2C4%3B5*6\r\n"), std::string::npos);
    ContactBook book = readVcards(writer.bytes());
    ASSERT_TRUE(book.read());
    // Commas, semicolons and backslashes survive the round trip. The CR LF inside the value comes
    // back as a single LF.
    EXPECT_EQ(book.contacts[0].formattedName, "a,b;c\\d\ne");
    // TYPE "fax,work" reads back as a Business fax.
    EXPECT_EQ(book.contacts[0].faxNumbers, (std::vector<FaxNumber>{{FaxKind::Business, "0-1 (2) #3,4;5*6"}}));
}

}  // namespace
