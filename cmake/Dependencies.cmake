# Qt 5, Tcl 8.6 and QScintilla (Debian ships no CMake package for it).
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Network Test)
find_package(OpenGL REQUIRED)

find_path(TCL_INCLUDE_DIR tcl.h PATHS /usr/include/tcl8.6 /usr/include/tcl NO_DEFAULT_PATH)
find_path(TCL_INCLUDE_DIR tcl.h PATH_SUFFIXES tcl8.6 tcl)
find_library(TCL_LIBRARY NAMES tcl8.6 tcl)
if(NOT TCL_INCLUDE_DIR OR NOT TCL_LIBRARY)
    message(FATAL_ERROR "Tcl 8.6 development files not found (install tcl8.6-dev)")
endif()
add_library(Tcl::Tcl UNKNOWN IMPORTED)
set_target_properties(Tcl::Tcl PROPERTIES
    IMPORTED_LOCATION "${TCL_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${TCL_INCLUDE_DIR}")

find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
    PATHS /usr/include/x86_64-linux-gnu/qt5 /usr/include/qt5 ${Qt5Core_INCLUDE_DIRS}/..)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt5 qscintilla2)
if(NOT QSCINTILLA_INCLUDE_DIR OR NOT QSCINTILLA_LIBRARY)
    message(FATAL_ERROR "QScintilla not found (install libqscintilla2-qt5-dev)")
endif()
add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION "${QSCINTILLA_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QSCINTILLA_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "Qt5::Widgets")

# terrant_autogen_tracks_glob(<target> <sources...>)
# moc's scan re-runs only when a file it already knows changes, so a Q_OBJECT
# header added to a globbed folder after the first build would never be
# moc'ed (undefined vtable/typeinfo at link time). Writing the file list into
# a configure dependency of the folder makes the scan re-run when it changes.
function(terrant_autogen_tracks_glob target)
    string(REPLACE ";" "\n" list "${ARGN}")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    file(CONFIGURE OUTPUT ${out} CONTENT "${list}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${out})
endfunction()
