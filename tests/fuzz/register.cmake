# Registers a short run of every fuzz program (built in BUILD/fuzz) as a test of this tree.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(name ${ZELTO_FUZZ_TARGETS})
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzz quick ${name} ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
