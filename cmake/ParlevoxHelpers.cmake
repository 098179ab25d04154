option(PARLEVOX_PCH "Precompile the common Qt and standard headers of each target" OFF)

set(PARLEVOX_PCH_CORE <QByteArray> <QList> <QMap> <QHash> <QObject> <QString> <QStringList>
    <QTimer> <QVariant> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(PARLEVOX_PCH_WIDGETS <QAction> <QDialog> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
    <QPushButton> <QTextEdit> <QTreeWidget> <QWidget>)
set(PARLEVOX_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# Shared headers parsed once per target; Qt's headers dominate the compile time otherwise.
function(parlevox_precompile target)
  if(PARLEVOX_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# parlevox_add_library(NAME DIR [LIBS ...]): one library per source folder, from every
# source file below it, so adding a file needs no edit here.
function(parlevox_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if("Qt6::Widgets" IN_LIST ARG_LIBS)
    parlevox_precompile(${name} ${PARLEVOX_PCH_CORE} ${PARLEVOX_PCH_WIDGETS})
  else()
    parlevox_precompile(${name} ${PARLEVOX_PCH_CORE})
  endif()
endfunction()

# parlevox_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [GUI]): one GoogleTest executable,
# registered with CTest test by test; GUI suites get a QApplication on the offscreen platform.
function(parlevox_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE testsupport ${ARG_LIBS})
  # Every suite reuses one precompiled header instead of building its own (see tests/support).
  if(PARLEVOX_PCH)
    if(ARG_GUI)
      target_precompile_headers(${name} REUSE_FROM test_pch_gui)
    else()
      target_precompile_headers(${name} REUSE_FROM test_pch_core)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Each case is labelled with its executable, so a preset can pick whole suites (see tsan).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               LABELS ${name})
endfunction()
