# quillmere_fuzz_target: one fuzz target, built two ways.
#
#   quillmere_fuzz_target(NAME <name>
#     ENTRY <file>                       the target's source (defines LLVMFuzzerTestOneInput)
#     CORPUS <folder>                    the committed corpus
#     SOURCES <files...>                 compiled into the libFuzzer binary with instrumentation
#     INCLUDES <folders...>              their include folders
#     LIBRARIES <targets...>             what the libFuzzer binary links besides
#     REPLAY_LIBRARIES <targets...>      what the corpus replay links (the ordinary libraries)
#     BOUNDED_RUN <libFuzzer flags...>   optional: a short libFuzzer run over the corpus as a test
#     BOUNDED_RUN_ENVIRONMENT <VAR=value...>)
#
# With QUILLMERE_FUZZ (clang): the libFuzzer binary quillmere_<name>_fuzzer, built with its own
# instrumented copy of SOURCES, and the test <name>_fuzz_bounded when BOUNDED_RUN is given. In test
# builds: quillmere_<name>_corpus_replay, which runs every corpus file through ENTRY once with the
# shared replay driver (tests/fuzz/corpus_replay.cpp), as the test <name>_fuzz_corpus.

if(QUILLMERE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUILLMERE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()

set(QUILLMERE_CORPUS_REPLAY_DRIVER "${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/corpus_replay.cpp")

function(quillmere_fuzz_target)
  cmake_parse_arguments(PARSE_ARGV 0 FUZZ "" "NAME;ENTRY;CORPUS"
                        "SOURCES;INCLUDES;LIBRARIES;REPLAY_LIBRARIES;BOUNDED_RUN;BOUNDED_RUN_ENVIRONMENT")
  foreach(required NAME ENTRY CORPUS)
    if(NOT FUZZ_${required})
      message(FATAL_ERROR "quillmere_fuzz_target: ${required} is required")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH FUZZ_CORPUS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")

  if(QUILLMERE_FUZZ)
    set(fuzzer quillmere_${FUZZ_NAME}_fuzzer)
    add_executable(${fuzzer} ${FUZZ_ENTRY} ${FUZZ_SOURCES})
    target_include_directories(${fuzzer} PRIVATE ${FUZZ_INCLUDES})
    target_compile_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${fuzzer} PRIVATE ${FUZZ_LIBRARIES})

    if(FUZZ_BOUNDED_RUN)
      # New inputs go to a working corpus in the build folder; the committed one is only read.
      set(work_corpus "${CMAKE_CURRENT_BINARY_DIR}/corpus")
      file(MAKE_DIRECTORY "${work_corpus}")
      add_test(NAME ${FUZZ_NAME}_fuzz_bounded
               COMMAND ${fuzzer} ${FUZZ_BOUNDED_RUN} "${work_corpus}" "${FUZZ_CORPUS}")
      if(FUZZ_BOUNDED_RUN_ENVIRONMENT)
        set_tests_properties(${FUZZ_NAME}_fuzz_bounded PROPERTIES ENVIRONMENT "${FUZZ_BOUNDED_RUN_ENVIRONMENT}")
      endif()
    endif()
  endif()

  if(QUILLMERE_TEST_BUILD)
    set(replay quillmere_${FUZZ_NAME}_corpus_replay)
    add_executable(${replay} ${FUZZ_ENTRY} "${QUILLMERE_CORPUS_REPLAY_DRIVER}")
    target_link_libraries(${replay} PRIVATE ${FUZZ_REPLAY_LIBRARIES})
    add_test(NAME ${FUZZ_NAME}_fuzz_corpus COMMAND ${replay} "${FUZZ_CORPUS}")
  endif()
endfunction()
