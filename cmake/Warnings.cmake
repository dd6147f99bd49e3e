# Warnings as errors on our own code; third-party headers come in as SYSTEM.
# GCC 12 reports -Wrestrict inside std::string at -O3 where there is no
# overlap (a known false positive), so it stays a warning there.
function(zentorix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations
    -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wcast-align -Wundef)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()

# Optimised builds get the usual hardening: checked libc calls, stack
# protectors, and a read-only relocation table resolved at load time.
if(NOT ZENTORIX_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong)
  add_link_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:LINKER:-z,relro,-z,now>")
endif()
