# Settings every vuno target shares: warnings and sanitizers, applied per target.
function(vuno_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VUNO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VUNO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${VUNO_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${VUNO_SANITIZE})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# A static library of vuno code.
function(vuno_library target)
  add_library(${target} STATIC ${ARGN})
  vuno_target_settings(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A unit-test program of one subsystem; sources are the *_test.cc files beside the code.
function(vuno_unit_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  vuno_target_settings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vuno_testing GTest::gtest GTest::gtest_main
                                          Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()
