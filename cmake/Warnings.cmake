# Warnings as errors on our own code; third-party headers come in as SYSTEM.
# GCC 12 reports -Wrestrict inside std::string at -O3 where there is no
# overlap (a known false positive), so it stays a warning there.
function(zentorix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
