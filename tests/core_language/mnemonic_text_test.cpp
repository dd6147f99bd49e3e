/*
 * Checks mnemonicOf and labelFieldName on dialog labels. The key comes back upper-cased, whether
 * written inline as "&N" or as a "(&n)" group, and a label with two markers has no key. The field
 * name drops the marker, any parenthesised key group and a trailing ASCII or full-width colon, and
 * turns "&&" into "&".
 */
#include "zentorix/language/mnemonic_text.h"

#include <gtest/gtest.h>

using namespace zentorix::language;

namespace {

struct LabelCase {
    const char* label;
    char16_t mnemonic;  // 0: none
    const char* fieldName;
};

const LabelCase kCases[] = {
    {"&Name:", u'N', "Name"},
    {"名前(&N):", u'N', "名前"},
    {"名前(&n)：", u'N', "名前"},
    {"Company &1:", u'1', "Company 1"},
    {"Add to &Group...", u'G', "Add to Group..."},
    {"グループに追加(&G)...", u'G', "グループに追加..."},
    {"Save && &close", u'C', "Save & close"},
    {"R&&D:", 0, "R&D"},
    {"Name:", 0, "Name"},
    {"(&A) first", u'A', " first"},
    {"&", 0, ""},
    {"&A&B", 0, "AB"},  // two keys: none counts
};

TEST(MnemonicText, KeyAndFieldNameOfEachLabel) {
    for (const LabelCase& c : kCases) {
        const QString label = QString::fromUtf8(c.label);
        EXPECT_EQ(mnemonicOf(label), c.mnemonic ? QChar(c.mnemonic) : QChar()) << c.label;
        EXPECT_EQ(labelFieldName(label), QString::fromUtf8(c.fieldName)) << c.label;
    }
}

}  // namespace
