# One helper per kind of target, so that every folder's CMakeLists reads the same.
#
#   kt_add_library(NAME SOURCES ... [DEPENDS ...] [PUBLIC_DEPENDS ...])
#   kt_add_program(NAME SOURCES ... [DEPENDS ...])
#   kt_add_test(NAME SOURCES ... [DEPENDS ...] [LABELS ...] [GUI])
#     GUI: the test drives widgets and runs inside a QApplication.
#     QT_CORE: the test needs a QCoreApplication (event loops, sockets).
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
  cmake_parse_arguments(A "GUI;QT_CORE" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  if(A_GUI)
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
