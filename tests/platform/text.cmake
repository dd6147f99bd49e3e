zentorix_gtest(text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_code_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_mapping_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_comparison_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_sort_test.cpp
  LIBS zentorix_text)

# The code page setting is read once per process, so the program that checks
# it runs on its own with the setting in its environment (set by the test).
zentorix_gtest(text_code_page_setting_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_code_page_setting_test.cpp
  LIBS zentorix_text)
