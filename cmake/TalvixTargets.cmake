# talvix_library(<name> [LINKS ...] [ONLY regex...] [EXCLUDE regex...]): a static
# library of the sources below the calling folder (none yet: no target).
# Includes are written from the source root ("util/mTime.h").
set(TALVIX_PROJECT_LIBRARIES util data analysis mgral graphics map_core map layers app sounding
    volume dialogs)
function(talvix_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE;ONLY" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(pattern ${ARG_ONLY})
    list(FILTER srcs INCLUDE REGEX "${pattern}")
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  # Project libraries are defined lowest first: linking one not defined yet
  # is a mistake in the order of the subsystems, not something to skip.
  foreach(lib ${ARG_LINKS})
    if(lib IN_LIST TALVIX_PROJECT_LIBRARIES AND NOT TARGET ${lib})
      message(FATAL_ERROR "${name} links ${lib}, which is not defined yet")
    endif()
  endforeach()
  # A subsystem without sources yet is an interface library, so that those
  # above it can already name it.
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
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
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/private_temp_dir.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${name} PRIVATE
    TALVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TALVIX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/../shared/fixtures")
  add_dependencies(${name} talvix_resources)
  # The variables go through "cmake -E env" given as the test's launcher:
  # gtest_discover_tests would split an ENVIRONMENT list into stray properties.
  set(env ${CMAKE_COMMAND} -E env "TALVIX_RESOURCES=${TALVIX_RESOURCE_BUILD_DIR}" LC_ALL=C.UTF-8)
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${env})
  if(ARG_GL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS gl)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${env} MESA_GL_VERSION_OVERRIDE=3.2 MESA_GLSL_VERSION_OVERRIDE=150)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "gl32." PROPERTIES LABELS gl)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# talvix_test_folder(<name> LINKS ... [GL_LINKS ...]): one test executable of
# every *_test.cpp in the calling folder and one GL test executable (<name>_gl)
# of every *_gltest.cpp, each with the folder's support sources (*_support.cpp).
function(talvix_test_folder name)
  cmake_parse_arguments(ARG "" "" "LINKS;GL_LINKS" ${ARGN})
  set(links ${ARG_LINKS} ${ARG_GL_LINKS})
  foreach(lib ${links})
    if(lib IN_LIST TALVIX_PROJECT_LIBRARIES AND NOT TARGET ${lib})
      message(FATAL_ERROR "${name} links ${lib}, which is not defined")
    endif()
  endforeach()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB gltests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_gltest.cpp)
  if(tests)
    talvix_test(${name} SOURCES ${tests} ${support} LINKS ${links})
  endif()
  if(gltests)
    talvix_test(${name}_gl GL SOURCES ${gltests} ${support} LINKS ${links})
  endif()
endfunction()
