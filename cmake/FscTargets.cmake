# One static library per engine subsystem folder. Sources are globbed so that
# a new file needs no edit here; CONFIGURE_DEPENDS re-runs the glob on build.
function(fsc_add_folder_library name)
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(NOT _sources)
    set(_sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql)
endfunction()

# A GoogleTest executable for one tests/<folder>, registered with CTest.
# Every test runs offscreen so that no display is needed. SERIAL keeps the
# suite's tests from running beside each other, for suites that start a server
# on a fixed loopback port in each test process.
function(fsc_add_test_folder name)
  cmake_parse_arguments(ARG "WIDGETS;SERIAL" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} fsc_test_main_widgets)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} fsc_test_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    FSC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    FSC_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(_lock)
  if(ARG_SERIAL)
    set(_lock RESOURCE_LOCK ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${_lock} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FOLIOSCOPE_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
    DISCOVERY_TIMEOUT 60)
endfunction()
