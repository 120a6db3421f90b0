# name and the libraries its program links; register.cmake runs the same names.
set(ZELTO_FUZZ_TARGETS url)
if(COMMAND zelto_fuzz_target)
  zelto_fuzz_target(url support_url)
endif()
