file(GLOB registry_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/registry_*_test.cpp)
zentorix_gtest(registry_tests SOURCES ${registry_tests} LIBS zentorix_registry)
