# name and the libraries its program links; register.cmake runs the same names.
set(ZELTO_FUZZ_TARGETS url url_pattern update_base64 shared_record json_reply next_path script_text request_body request_head)
if(COMMAND zelto_fuzz_target)
  pkg_check_modules(GLIB_FUZZ REQUIRED IMPORTED_TARGET glib-2.0)
  zelto_fuzz_target(url support_url)
  zelto_fuzz_target(url_pattern support_url_pattern)
  # The app's pure rules live only in zelto_app: compile just the files they need.
  zelto_fuzz_target(update_base64 PkgConfig::GLIB_FUZZ)
  target_sources(fuzz_update_base64 PRIVATE ${CMAKE_SOURCE_DIR}/src/main/base64_decode.cpp)
  zelto_fuzz_target(shared_record shared_signin)
  zelto_fuzz_target(json_reply shared_signin)
  zelto_fuzz_target(next_path shared_signin)
  zelto_fuzz_target(script_text PkgConfig::ICU)
  target_sources(fuzz_script_text PRIVATE ${CMAKE_SOURCE_DIR}/src/main/quote_script_text.cpp
    ${CMAKE_SOURCE_DIR}/src/main/unicode_text.cpp)
  zelto_fuzz_target(request_body shell_framework)
  zelto_fuzz_target(request_head shell_framework)
endif()
