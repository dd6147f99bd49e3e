# The settings registry: plain C++ and POSIX, no Qt or ICU, so the installer
# launcher can use it as well as the editor.
add_library(zentorix_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_file.cpp
)
target_include_directories(zentorix_registry PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
zentorix_warnings(zentorix_registry)
