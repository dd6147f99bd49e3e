# Code page conversion, kana/width/case mapping and Japanese collation on ICU.
find_package(ICU REQUIRED COMPONENTS uc i18n)

add_library(zentorix_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text/icu_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/code_page_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/comparison.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/sort_key.cpp
)
target_include_directories(zentorix_text PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(zentorix_text PUBLIC zentorix_platform_core PRIVATE ICU::uc ICU::i18n)
zentorix_warnings(zentorix_text)
