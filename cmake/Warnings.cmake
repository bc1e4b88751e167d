# ruckmoor_warnings(target): our own code builds warning-free with these on.
function(ruckmoor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()
