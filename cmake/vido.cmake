# vido_add_library(<name> [QT] [LIBS ...]): a static library of every .cpp in the current
# folder (one library per subsystem folder, so tests link the code without main()).
function(vido_add_library name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  # headers are listed too so AUTOMOC sees a new Q_OBJECT header at once
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# vido_add_test(<name> [DB] [GUI] [LIBS ...] [SOURCES ...]): one GoogleTest executable per
# test folder, of every *_test.cpp in it unless SOURCES are given. DB tests need the
# throwaway cluster; GUI tests get a QApplication on the offscreen platform.
function(vido_add_test name)
  cmake_parse_arguments(ARG "DB;GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vido_test_support GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vido_test_gui_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  set(labels "")
  if(ARG_DB)
    list(APPEND labels db)
  endif()
  if(ARG_GUI)
    list(APPEND labels gui)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VIDO_SOURCE_DIR=${PROJECT_SOURCE_DIR};VIDO_BUILD_DIR=${PROJECT_BINARY_DIR}"
    LABELS "${labels}" TIMEOUT 900)
endfunction()

# vido_add_benchmark(<name> [LIBS ...] [SOURCES ...]): Google Benchmark executable of every
# *_bench.cpp in the folder; built with the tests, run by hand (scripts/bench), not by CTest.
function(vido_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VIDO_BENCHMARKS)
    return()
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vido_test_support benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()
