# One static library per source folder: every .cpp in it (not in its
# subfolders, unless RECURSE) belongs to the target, so adding a file needs
# no CMake edit.
function(kestrune_library name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;SUBDIRS" ${ARGN})
  set(globs ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND globs ${dir}/${sub}/*.cpp ${dir}/${sub}/*.h)
  endforeach()
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
  endif()
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(NOT sources)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "namespace kestrune {}\n")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per test folder; every .cpp in it (and below it, with
# RECURSE) is a part of it.
function(kestrune_test name dir)
  cmake_parse_arguments(ARG "NO_MAIN;RECURSE" "" "DEPS;PROPERTIES" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kestrune_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE kestrune_testmain)
  endif()
  target_compile_definitions(${name} PRIVATE
    KESTRUNE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}"
    KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTRUNE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()
