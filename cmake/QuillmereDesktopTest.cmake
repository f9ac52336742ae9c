# quillmere_desktop_test(NAME FILE TIMEOUT [PROPERTY VALUE ...]): the test file under tests/desktop/
# run against the built program under Xvfb by tests/desktop/run.sh, one desktop test at a time.
# Further arguments are more test properties (for example ENVIRONMENT).
# A desktop test's limit only guards against a hang: the declared seconds (what a quiet machine
# needs) times three, which holds on a machine loaded with four busy processes per core, times
# QUILLMERE_TEST_TIME_SCALE as it stands when configuring (a fraction counts as the next whole number).
function(quillmere_test_time_scale out)
  set(scale "$ENV{QUILLMERE_TEST_TIME_SCALE}")
  set(whole 1)
  if(scale MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    set(whole ${CMAKE_MATCH_1})
    if("${CMAKE_MATCH_3}" MATCHES "[1-9]")
      math(EXPR whole "${whole} + 1")
    endif()
    if(whole EQUAL 0)
      set(whole 1)
    endif()
  elseif(NOT scale STREQUAL "")
    message(FATAL_ERROR "QUILLMERE_TEST_TIME_SCALE must be a positive number, not \"${scale}\"")
  endif()
  set(${out} ${whole} PARENT_SCOPE)
endfunction()

function(quillmere_desktop_test name file timeout)
  quillmere_test_time_scale(scale)
  math(EXPR timeout "${timeout} * 3 * ${scale}")
  add_test(NAME ${name}
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/desktop/run.sh" $<TARGET_FILE:quillmere> "${QUILLMERE_DIST_DIR}"
            "${CMAKE_SOURCE_DIR}/tests/desktop/${file}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RUN_SERIAL TRUE ${ARGN})
endfunction()
