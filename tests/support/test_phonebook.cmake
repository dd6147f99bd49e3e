# zentorix_test_phonebook: generated phonebooks and scratch folders shared by
# the store's reliability tests and benchmarks. Included from every folder
# that needs it (tests may be off while benchmarks build), defined once.
include_guard(GLOBAL)

if(TARGET zentorix_store)
  add_library(zentorix_test_phonebook STATIC
    ${CMAKE_CURRENT_LIST_DIR}/phonebook_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/japanese_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scratch_dir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_seeds.cpp)
  target_include_directories(zentorix_test_phonebook PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
  target_link_libraries(zentorix_test_phonebook PUBLIC zentorix_store)
  zentorix_warnings(zentorix_test_phonebook)

  # Regenerates fuzz/corpus/fuzz_store_open.
  add_executable(zentorix_make_store_seeds ${CMAKE_CURRENT_LIST_DIR}/make_store_seeds.cpp)
  target_link_libraries(zentorix_make_store_seeds PRIVATE zentorix_test_phonebook)
  zentorix_warnings(zentorix_make_store_seeds)
endif()
