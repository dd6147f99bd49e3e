# Warnings as errors on our own code; third-party headers come in as SYSTEM.
function(zentorix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
endfunction()
