# Build speed: shared precompiled headers and a fast link for debug builds.
#
# Most of a cold build is spent parsing the same headers again: the standard library in the
# model layers, Qt Widgets in the window layers, GoogleTest (and Qt) in every test file. Each
# group of targets that compiles with the same options reuses one header image, built once by
# a small host target of that group; -Winvalid-pch, an error here, reports any target that
# stops matching its image.

option(KES_PCH "Precompile the standard, Qt and GoogleTest headers once per group of targets" ON)
option(KES_FAST_LINK "Debug builds: link with lld and keep debug info in split .dwo files" ON)

# Debug test programs are large and many: lld links them several times faster than GNU ld, and
# split debug info leaves the bulk of the DWARF out of every link. The sanitizer builds keep
# their debug info whole for the symbolizer.
if(KES_FAST_LINK)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KES_HAVE_LLD)
  if(KES_HAVE_LLD)
    target_link_options(kes_options INTERFACE $<$<CONFIG:Debug>:-fuse-ld=lld>)
  endif()
  # Each test runs in a process of its own: a program that does not load the shared libraries
  # it never calls (Qt Widgets, OpenGL and fonts for the model's tests) starts in half the time.
  target_link_options(kes_options INTERFACE $<$<CONFIG:Debug>:-Wl,--as-needed>)
  if(NOT KES_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    target_compile_options(kes_options INTERFACE $<$<CONFIG:Debug>:-gsplit-dwarf>)
  endif()
endif()

# _kes_compile_group(<target> <out-var>)
# Which shared header image the target can use, from what it compiles against (its links and
# the usage requirements they pass on; a private link of a static library passes none):
# "qt" with Qt Widgets, "std" with neither Qt nor -pthread, else "" (no shared image).
function(_kes_compile_group target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  set(seen)
  set(widgets FALSE)
  set(other FALSE)
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt6::Widgets")
      set(widgets TRUE)
    elseif(item MATCHES "^Qt6::")
      set(other TRUE)
    endif()
    if(NOT TARGET ${item} AND item MATCHES "::" AND NOT item MATCHES "^(Qt6|GTest|Threads)::")
      # An imported target of another folder (pkg-config's): its flags are unknown here.
      set(other TRUE)
    elseif(TARGET ${item})
      get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
      if(options MATCHES "-pthread")
        set(other TRUE)
      endif()
      get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND queue ${interface})
      endif()
    endif()
  endwhile()
  set(${out}_widgets ${widgets} PARENT_SCOPE)
  if(widgets)
    set(${out} qt PARENT_SCOPE)
  elseif(other)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} std PARENT_SCOPE)
  endif()
endfunction()

# _kes_pch_host(<name> <headers> LIBS <targets...> [INCLUDES <dirs...>] [PIC] [TEST])
# A one-file object library that builds the header image its group reuses. INCLUDES are
# include folders without the usage requirements of their target (QtTest's test folder macros
# name each test program's own folder, and an image must not carry another program's).
function(_kes_pch_host name headers)
  cmake_parse_arguments(ARG "PIC;TEST" "" "LIBS;INCLUDES" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/cmake/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Builds the precompiled headers that the targets of its group reuse.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kes_options)
  target_include_directories(${name} SYSTEM PRIVATE ${ARG_INCLUDES})
  if(ARG_PIC)
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  if(ARG_TEST)
    _kes_test_code_options(${name})
  endif()
  _kes_pch_image_options(${name})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# _kes_pch_image_options(<target>)
# Options every clang image and its users share.
function(_kes_pch_image_options target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without a time stamp in the image the compiler cache can serve its users.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    # Instantiating templates in the image measured slower for our files.
    set_target_properties(${target} PROPERTIES PCH_INSTANTIATE_TEMPLATES OFF)
  endif()
endfunction()

# _kes_test_code_options(<target>)
# Test code is assertions and set-up that run once: a debug build compiles it without
# optimisation (about a third faster to compile), the code under test keeps its -O1.
function(_kes_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# _kes_own_precompiled_headers(<target> <headers>)
# A target whose flags no shared image matches gets an image of its own when it has more than
# a few sources.
function(_kes_own_precompiled_headers target headers)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 4)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  _kes_pch_image_options(${target})
endfunction()

# kes_share_precompiled_headers()
# Call once, after every layer and test target exists.
function(kes_share_precompiled_headers)
  get_property(tests GLOBAL PROPERTY KES_TESTS)
  foreach(target ${tests})
    _kes_test_code_options(${target})
  endforeach()
  if(tests)
    _kes_test_code_options(kes_test_support)
  endif()
  if(NOT KES_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  set(std_headers <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <set>
    <string> <string_view> <unordered_map> <utility> <vector>)
  # The Qt headers most sources include; the whole module would cost more to load than it saves.
  set(qt_headers <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog>
    <QEvent> <QFont> <QFontMetrics> <QGroupBox> <QIcon> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPlainTextEdit> <QPointer>
    <QPushButton> <QRadioButton> <QString> <QStyle> <QTimer> <QWidget>)
  # What test files add to those most often: files, folders and QtTest (clang only: GCC would
  # refuse the image for the test folder macros QtTest's headers test and each program sets).
  set(test_headers <gtest/gtest.h> ${std_headers} <filesystem> <fstream> <sstream>)
  set(qt_test_headers ${qt_headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND qt_test_headers <QTest>)
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  _kes_pch_host(kes_pch_std "${std_headers}")
  _kes_pch_host(kes_pch_qt "${std_headers};${qt_headers}" LIBS Qt6::Widgets PIC)

  # Clang checks an image's language options, not the macros a user adds, so every layer of
  # a group shares one; GCC accepts one whose macros differ only in names its headers never
  # test (the QT_*_LIB ones). A layer of no group (other Qt modules without Widgets, or
  # pkg-config flags not visible here) keeps an image of its own with clang, none with GCC.
  get_property(layers GLOBAL PROPERTY KES_LAYERS)
  foreach(target ${layers})
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(own)
      continue()
    endif()
    _kes_compile_group(${target} group)
    if(group)
      target_precompile_headers(${target} REUSE_FROM kes_pch_${group})
      _kes_pch_image_options(${target})
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(headers ${std_headers})
      if(group_widgets)
        list(APPEND headers ${qt_headers})
      endif()
      _kes_own_precompiled_headers(${target} "${headers}")
    endif()
  endforeach()

  if(NOT tests)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Test)
  find_package(GTest REQUIRED)
  _kes_pch_host(kes_pch_test_std "${test_headers}" LIBS GTest::gtest PIC TEST)
  get_target_property(qt_test_includes Qt6::Test INTERFACE_INCLUDE_DIRECTORIES)
  _kes_pch_host(kes_pch_test_qt "${test_headers};${qt_test_headers}" LIBS GTest::gtest Qt6::Widgets
    INCLUDES ${qt_test_includes} PIC TEST)
  target_precompile_headers(kes_test_support REUSE_FROM kes_pch_test_std)
  _kes_pch_image_options(kes_test_support)
  foreach(target ${tests})
    _kes_compile_group(${target} group)
    if(group STREQUAL "qt")
      target_precompile_headers(${target} REUSE_FROM kes_pch_test_qt)
    elseif(group STREQUAL "std" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_precompile_headers(${target} REUSE_FROM kes_pch_test_std)
    else()
      continue()
    endif()
    _kes_pch_image_options(${target})
  endforeach()
endfunction()
