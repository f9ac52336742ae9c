# quillmere_desktop_test(NAME FILE TIMEOUT [PROPERTY VALUE ...]): the test file under tests/desktop/
# run against the built program under Xvfb by tests/desktop/run.sh, one desktop test at a time.
# Further arguments are more test properties (for example ENVIRONMENT).
function(quillmere_desktop_test name file timeout)
  add_test(NAME ${name}
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/desktop/run.sh" $<TARGET_FILE:quillmere> "${QUILLMERE_DIST_DIR}"
            "${CMAKE_SOURCE_DIR}/tests/desktop/${file}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RUN_SERIAL TRUE ${ARGN})
endfunction()
