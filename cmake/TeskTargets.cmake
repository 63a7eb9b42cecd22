# Shared target helpers: compile options, one static library per source folder,
# and one GoogleTest executable per library.

function(tesk_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TESK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

if(TESK_SANITIZE)
  # Static libraries pass the flags on to whatever links them.
  add_link_options(-fsanitize=address,undefined)
  # The test programs' debug information is most of a sanitizer tree: the linker compresses
  # it, and the sanitizers' stack traces still name files and lines.
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# tesk_library(folder [EXCLUDE files...] [DEPENDS libs...])
# Builds every .cpp below the folder (recursively), except the EXCLUDE files, into
# the static library tesk_<folder>. DEPENDS names only libraries below the folder.
function(tesk_library folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  if(NOT sources)
    return()
  endif()
  set(target tesk_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  tesk_compile_options(${target})
endfunction()

# tesk_test(folder [DEPENDS libs...] [ENVIRONMENT vars]): tests/<folder>/*.cpp (but programs/) into
# tesk_<folder>_tests. Every test case runs through the isolating launcher, in its own temporary
# homes, with the variables of ENVIRONMENT ("A=1;B=2") set.
function(tesk_test folder)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  # Small programs that tests start as child processes have a main() of their own.
  list(FILTER sources EXCLUDE REGEX "/tests/${folder}/programs/")
  if(NOT sources)
    return()
  endif()
  set(target tesk_${folder}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} tesk_test_main tesk_test_support GTest::gtest GTest::gmock)
  tesk_compile_options(${target})
  target_compile_definitions(${target} PRIVATE TESK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/isolated-run")
  # A window case takes about a minute alone and several times that on a machine busy with the whole
  # suite: the limits only catch a hang.
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 180
                         PROPERTIES TIMEOUT 900 ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 180
                         PROPERTIES TIMEOUT 900)
  endif()
endfunction()
