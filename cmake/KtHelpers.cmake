# One helper per kind of target, so that every folder's CMakeLists reads the same.
#
#   kt_add_library(NAME SOURCES ... [DEPENDS ...] [PUBLIC_DEPENDS ...])
#   kt_add_program(NAME SOURCES ... [DEPENDS ...])
#   kt_add_test(NAME SOURCES ... [DEPENDS ...] [LABELS ...] [GUI])
#   kt_add_fuzzer(NAME SOURCES ... [DEPENDS ...])
#     A fuzz target: normally a program that replays its seeds as a test; with
#     KT_FUZZ (clang) the libFuzzer binary itself (see scripts/fuzz.sh).
#     GUI: the test drives widgets and runs inside a QApplication.
#     QT_CORE: the test needs a QCoreApplication (event loops, sockets).
#     OWN_MAIN: the test brings its own main() (its own application object).
#
# Libraries expose their own folder's parent as include root, so that code
# includes "platform/dataset/clientdataset.h" style paths from the source root.

function(kt_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS;PUBLIC_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPENDS} PRIVATE ${A_DEPENDS})
endfunction()

function(kt_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

function(kt_add_test name)
  if(NOT KT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;QT_CORE;OWN_MAIN" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  if(A_OWN_MAIN)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS} GTest::gtest)
  elseif(A_GUI)
    # Widgets need a QApplication around the whole run.
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/gtest_qapplication_main.cpp)
    target_link_libraries(${name} PRIVATE ${A_DEPENDS} Qt6::Widgets GTest::gtest)
  elseif(A_QT_CORE)
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/gtest_qcoreapplication_main.cpp)
    target_link_libraries(${name} PRIVATE ${A_DEPENDS} Qt6::Core GTest::gtest)
  else()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KT_SOURCE_DIR=${CMAKE_SOURCE_DIR};KT_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# Fails the configuration when a target reaches, directly or through the
# libraries it links, one of the given targets: the layers of the client
# point one way only (the document model knows no widgets and no window,
# the save side knows no window). Checked when the whole tree is known.
function(kt_forbid_dependencies target)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _kt_check_dependencies ${target} ${ARGN})")
endfunction()

function(_kt_collect_dependencies target out)
  set(seen ${${out}})
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS direct interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
    if(NOT dep OR dep MATCHES "^\\$<" OR NOT TARGET ${dep} OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    set(${out} ${seen})
    _kt_collect_dependencies(${dep} ${out})
    set(seen ${${out}})
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_kt_check_dependencies target)
  set(reached "")
  _kt_collect_dependencies(${target} reached)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "${target} must not depend on ${forbidden}: it reaches ${reached}")
    endif()
  endforeach()
endfunction()

function(kt_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  if(KT_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
    target_compile_definitions(${name} PRIVATE KT_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    return()
  endif()
  kt_add_program(${name} SOURCES ${A_SOURCES} DEPENDS ${A_DEPENDS})
  if(KT_BUILD_TESTS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "KT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
