/*
 * Checks resealSecretFields on a record's mailbox password and P code: plain values are sealed in
 * place, while sealed or empty ones are left alone. The call reports whether it sealed anything.
 */
#include "zentorix/interchange/record_sealing.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zentorix;

TEST(SecretResealing, PlainPasswordsAreSealedOnceAndEmptyOnesStayEmpty) {
    interchange::RunKeyMaterial material;
    ASSERT_TRUE(interchange::MakeRunKeyMaterial(material));
    KojinRecord record{};
    std::strcpy(record.pCode, "12345678901234567890");  // the longest P code
    ASSERT_TRUE(interchange::resealSecretFields(record, material));
    EXPECT_EQ(interchange::SealedPlainLength(record.pCode), 20);
    // Under the default 3072-bit key, a 20-byte value plus the 492 fixed envelope bytes makes 512
    // bytes, which base64 turns into 684 characters.
    EXPECT_EQ(std::strlen(record.pCode), 684u);
    EXPECT_EQ(record.boxPassword[0], '\0');

    std::strcpy(record.boxPassword, "1234");
    std::string sealedCode = record.pCode;
    ASSERT_TRUE(interchange::resealSecretFields(record, material));
    EXPECT_EQ(interchange::SealedPlainLength(record.boxPassword), 4);
    EXPECT_EQ(std::string(record.pCode), sealedCode) << "a sealed field is never sealed again";
    // The third call finds both fields already sealed, so there is nothing to do and it returns
    // false.
    EXPECT_FALSE(interchange::resealSecretFields(record, material));
}

TEST(SecretResealing, WithoutKeyMaterialNothingChanges) {
    interchange::RunKeyMaterial none;
    KojinRecord record{};
    std::strcpy(record.boxPassword, "1234");
    // A default-constructed material cannot seal, so the plain password stays as it was.
    EXPECT_FALSE(interchange::resealSecretFields(record, none));
    EXPECT_STREQ(record.boxPassword, "1234");
}
