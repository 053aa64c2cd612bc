# Shared compile settings for every Kestrova target.
add_library(kes_options INTERFACE)
target_compile_options(kes_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference)
# GCC 12 reports std::string concatenation at -O3 as overlapping copies (a known false
# positive of its -Wrestrict), which would stop every release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kes_options INTERFACE -Wno-restrict)
endif()
if(KES_WERROR)
  target_compile_options(kes_options INTERFACE -Werror)
endif()
# Release code in sections of its own, so that a program linked with --gc-sections keeps only
# the functions it can reach, and with them only the shared libraries those need.
target_compile_options(kes_options INTERFACE $<$<CONFIG:Release>:-ffunction-sections -fdata-sections>)
if(KES_SANITIZE)
  target_compile_options(kes_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(kes_options INTERFACE -fsanitize=address,undefined)
endif()
if(KES_BUILD_FUZZ)
  target_compile_options(kes_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/KesBuildSpeed.cmake)

# kes_add_layer(<target> DEPS <targets...>)
# A layer library made of every .cpp in the calling folder and its sub-folders.
# Files are found by glob so that adding a class never needs a CMake edit.
function(kes_add_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    set_property(GLOBAL APPEND PROPERTY KES_LAYERS ${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE kes_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kes_add_tests(<target> DEPS <targets...>)
# One GoogleTest binary per tested layer, from every .cpp in the calling folder.
function(kes_add_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # PrivateHome gives each test process folders of its own instead of the user's;
  # FailedCheckFailsTest makes a failed internal check fail the test it fires in.
  # Test data is found through tests/support/TestData.h: no absolute path reaches these objects,
  # so a compiler cache serves them in every clone.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/PrivateHome.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/FailedCheckFailsTest.cpp)
  # Test files are compiled in batches, each batch one translation unit: the project's headers
  # and GoogleTest are parsed once per batch instead of once per file, and the bodies of the
  # tests are generated together. A bigger batch parses less but leaves fewer jobs to share out
  # among the cores; 1 compiles each file on its own. File-local names must therefore differ
  # between the test files of one program.
  set(KES_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in one unity batch (1: none)")
  if(KES_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KES_TEST_UNITY_BATCH})
    # The same object in every test program: compiled alone, the compiler cache serves it to all.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/PrivateHome.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/FailedCheckFailsTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # GCC takes the test files a batch includes for headers and warns that their fixtures, in
    # anonymous namespaces, could differ between translation units; each is compiled only once.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kes_test_support GTest::gtest_main kes_options)
  # GoogleTest's headers dominate the compile time of small test files: every test binary
  # reuses a header image (see KesBuildSpeed.cmake).
  # Qt makes its users position independent, so every test is, to match those images.
  target_compile_options(${name} PRIVATE -fPIC)
  set_property(GLOBAL APPEND PROPERTY KES_TESTS ${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "KESTROVA_NO_WEB=set:1")
endfunction()

# kes_add_subdirectories()
# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt, in name order,
# so that a new layer or test folder needs no edit of its parent.
function(kes_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# kes_link_all_layers(<target>)
# Benchmarks and fuzz targets link every layer library built so far; call after all layers.
function(kes_link_all_layers target)
  get_property(layers GLOBAL PROPERTY KES_LAYERS)
  target_link_libraries(${target} PRIVATE ${layers})
endfunction()
