// The language of the first start comes from the locale variables.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "zentorix/language/language_names.h"

using namespace zentorix::language;

namespace {

TEST(LanguageChoice, LocaleNames) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"ja_JP.UTF-8", kJapanese}, {"ja", kJapanese},      {"ja_JP.eucJP", kJapanese},
        {"en_US.UTF-8", kEnglish},  {"de_DE.UTF-8", kEnglish}, {"C", kEnglish},
        {"POSIX", kEnglish},        {"", kEnglish},         {"jam", kJapanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(languageForLocale(QString::fromLatin1(c.locale)), QString::fromLatin1(c.language));
    }
}

// Sets the three variables for one test and puts the old values back.
class LocaleVariables : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) saved_[i] = qgetenv(kNames[i]);
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i]);
    }
    static void set(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved_[3];
};

TEST_F(LocaleVariables, FirstSetVariableDecides) {
    const struct {
        const char* lcAll;  // nullptr: unset
        const char* lcMessages;
        const char* lang;
        const char* language;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", kJapanese},
        {nullptr, nullptr, "en_US.UTF-8", kEnglish},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", kJapanese},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", kEnglish},
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", kEnglish},
        {"ja_JP.UTF-8", "C", "en_US.UTF-8", kJapanese},
        {"", "", "ja_JP.UTF-8", kJapanese},  // set but empty counts as unset
        {nullptr, nullptr, nullptr, kEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + "/" + (c.lcMessages ? c.lcMessages : "-") + "/" +
                     (c.lang ? c.lang : "-"));
        set("LC_ALL", c.lcAll ? QByteArray(c.lcAll) : QByteArray());
        set("LC_MESSAGES", c.lcMessages ? QByteArray(c.lcMessages) : QByteArray());
        set("LANG", c.lang ? QByteArray(c.lang) : QByteArray());
        EXPECT_EQ(languageFromEnvironment(), QString::fromLatin1(c.language));
    }
}

}  // namespace
