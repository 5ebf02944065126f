# Shared build helpers: warnings for our own targets, and one library target per folder.

function(gradnik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(GRADNIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# gradnik_library(NAME folder-name DEPS ...): every .cpp/.h/.qrc of the folder (recursively)
# becomes one static library. New files are picked up at the next configure.
function(gradnik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # A folder's main.cpp is a program entry, built as an executable by the folder itself.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  gradnik_warnings(${name})
endfunction()

# gradnik_test(NAME dir DEPS ...): one GoogleTest executable from tests/<dir>/*.cpp, run by CTest.
function(gradnik_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  add_executable(${name} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  target_compile_definitions(${name} PRIVATE GRADNIK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data")
  gradnik_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
