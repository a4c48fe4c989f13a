# talvix_library(<name> [LINKS ...]): a static library of every source below
# the calling folder. Includes are written from the source root ("util/x.h").
function(talvix_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
endfunction()

# talvix_test(<name> SOURCES ... LINKS ... [GL]): a GoogleTest executable run
# through CTest. GL tests get the label "gl" and run a second time with Mesa
# held to OpenGL 3.2 / GLSL 1.50 so the 3.2 paths are exercised too.
function(talvix_test name)
  cmake_parse_arguments(ARG "GL" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${name} PRIVATE
    TALVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TALVIX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/../shared/fixtures")
  set(env "TALVIX_RESOURCES=${TALVIX_RESOURCE_BUILD_DIR};LC_ALL=C.UTF-8")
  add_dependencies(${name} talvix_resources)
  if(ARG_GL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS gl ENVIRONMENT "${env}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "gl32."
      PROPERTIES LABELS gl ENVIRONMENT
      "${env};MESA_GL_VERSION_OVERRIDE=3.2;MESA_GLSL_VERSION_OVERRIDE=150")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
