/*
 * Checks that StoreLibrary binds every store function named in store_functions.inc from a real
 * shared library. It also checks that a library missing one function, or a file that is no library
 * at all, is refused with an error text and leaves the function pointers null.
 */
#include "zentorix/core/store_binding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zentorix::core;

TEST(StoreBinding, BindsAllFunctionsOfTheRealLibrary) {
    StoreLibrary library;
    ASSERT_TRUE(library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)})) << library.error().toStdString();
// Each ZENTORIX_STORE_FUNCTION(name) line in the included list expands to a non-null check on that
// pointer, and the name is printed if the check fails.
#define ZENTORIX_STORE_FUNCTION(name) EXPECT_NE(library.api().name, nullptr) << #name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    uint16_t value = 0;
    // A set then get of 7 shows that the bound pointers reach the real library.
    library.api().TL_IniInfoSetPrintInfo(7);
    library.api().TL_IniInfoGetPrintInfo(&value);
    EXPECT_EQ(value, 7);
}

TEST(StoreBinding, ALibraryLackingOneFunctionIsRefused) {
    StoreLibrary library;
    EXPECT_FALSE(library.load({QStringLiteral(ZENTORIX_STORE_LACKING)}));
    // The error text must name the missing symbol, and a failed load leaves even the present
    // functions unbound.
    EXPECT_TRUE(library.error().contains("TL_getErrWeightOfNickNameFlag")) << library.error().toStdString();
    EXPECT_EQ(library.api().TL_openDataBase, nullptr);
}

TEST(StoreBinding, AFileThatIsNoLibraryIsRefused) {
    QTemporaryDir dir;
    // The file carries a library name but holds plain text, so loading must fail with a non-empty
    // error.
    QString broken = dir.filePath("libzentorix.so");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
    file.close();
    StoreLibrary library;
    EXPECT_FALSE(library.load({broken}));
    EXPECT_FALSE(library.error().isEmpty());
    EXPECT_EQ(library.api().TL_openDataBase, nullptr);
}
