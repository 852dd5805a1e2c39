# Test registration helpers. Every test runs through CTest with an offscreen
# Qt platform, a UTF-8 locale and its own HOME below the build folder,
# emptied as the test starts, so nothing touches the real per-user folder,
# the checkout or the temporary folder, and no run meets an earlier one's
# leftovers.

find_package(GTest REQUIRED)
find_program(XVFB_RUN xvfb-run)

set(TERRANT_TEST_HOME_ROOT ${CMAKE_BINARY_DIR}/test-home)
# Qt's runtime folder (XDG_RUNTIME_DIR) of every test: without one Qt makes
# runtime-<user> in the temporary folder. Qt takes it only when the user
# alone may enter it.
set(TERRANT_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${TERRANT_TEST_RUNTIME_DIR})
execute_process(COMMAND chmod 700 ${TERRANT_TEST_RUNTIME_DIR})
# Multiplies every test's time limit, for machines shared with other heavy work.
set(TERRANT_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor applied to every test time-out")

# The long tests' costs (tests/TestCosts.txt), so that a run without cost
# data of its own starts them first.
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/TestCosts.txt _terrant_cost_lines REGEX "^[^#]")
foreach(line ${_terrant_cost_lines})
    if(line MATCHES "^([^ ]+) ([0-9]+)$")
        set(TERRANT_TEST_COST_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
endforeach()

# Qt's test target defines QT_TESTCASE_BUILDDIR (the build folder) for
# QFINDTESTDATA, which no test uses: it would tie every QtTest object to the
# checkout's folder.
get_target_property(_qt_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(_qt_test_definitions)
    list(FILTER _qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
    set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_qt_test_definitions}")
endif()

# The folders of the checkout and its build live in one small generated
# file linked into every test program; the programs include
# tests/support/TestPaths.h first, so their own objects name no folder of
# the checkout and a clone in another folder reuses them from ccache.
configure_file(${CMAKE_SOURCE_DIR}/cmake/TestPaths.cpp.in ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp @ONLY)
add_library(terrant_test_paths STATIC ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp)

# The dialog guard (tests/support/DialogGuard.cpp) of every test program
# that links QtWidgets: a dialog that no script or step answers fails the
# test at once instead of waiting for the time-out. An object library, so its
# start-up routine is linked in without a reference to it.
add_library(terrant_test_dialog_guard OBJECT ${CMAKE_SOURCE_DIR}/tests/support/DialogGuard.cpp)
target_include_directories(terrant_test_dialog_guard PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(terrant_test_dialog_guard PUBLIC core_ui Qt5::Widgets Qt5::Test)

# The main of the GoogleTest programs and the wrap of QTest::qExec in the
# QtTest programs: a test that skips (GTEST_SKIP, QSKIP) makes its program
# end with 77 and the reason (tests/support/SkipSupport.h), which every
# test's SKIP_RETURN_CODE counts as a skip.
add_library(terrant_gtest_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/GtestMain.cpp)
target_link_libraries(terrant_gtest_main PUBLIC GTest::gtest)
add_library(terrant_qtest_skips OBJECT ${CMAKE_SOURCE_DIR}/tests/support/QtestSkips.cpp)
target_link_libraries(terrant_qtest_skips PUBLIC Qt5::Core)
set(TERRANT_QTEST_WRAP "-Wl,--wrap=_ZN5QTest5qExecEP7QObjectiPPc")

# Sets `out` to TRUE when one of the libraries after it links Qt5::Widgets,
# directly or through the libraries of this build.
function(_terrant_links_widgets out)
    set(queue ${ARGN})
    set(seen "")
    while(queue)
        list(POP_FRONT queue lib)
        if(lib STREQUAL "Qt5::Widgets")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(lib IN_LIST seen OR NOT TARGET ${lib})
            continue()
        endif()
        list(APPEND seen ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
        get_target_property(type ${lib} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(own ${lib} LINK_LIBRARIES)
            if(own)
                list(APPEND deps ${own})
            endif()
        endif()
        foreach(dep ${deps})
            if(dep AND NOT dep MATCHES "NOTFOUND$")
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
                list(APPEND queue ${dep})
            endif()
        endforeach()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# TERRANT_SOURCE_DIR, TERRANT_BINARY_DIR and TEST_DATA_DIR (the folder of the
# CMakeLists.txt that adds the target) for `target`.
function(terrant_use_test_paths target)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE TEST_DATA_REL="${rel}")
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_libraries(${target} PRIVATE terrant_test_paths)
endfunction()

# Defines `name` in `target` as the path of the program `program` the build
# makes (a const char*), and builds the program first.
function(terrant_program_path target name program)
    get_target_property(dir ${program} BINARY_DIR)
    get_target_property(output ${program} RUNTIME_OUTPUT_DIRECTORY)
    if(output)
        set(dir ${output})
    endif()
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${dir}/${program})
    target_compile_definitions(${target} PRIVATE "${name}=terrantBuildFile(\"${rel}\")")
    add_dependencies(${target} ${program})
endfunction()

# The words before the command of the test `name`: every test starts from
# its home emptied (tests/support/fresh-home.sh).
function(_terrant_fresh_home name out)
    set(${out} sh ${CMAKE_SOURCE_DIR}/tests/support/fresh-home.sh ${TERRANT_TEST_HOME_ROOT}/${name} PARENT_SCOPE)
endfunction()

function(_terrant_test_env name out)
    set(home ${TERRANT_TEST_HOME_ROOT}/${name})
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "LANG=C.UTF-8"
        "LC_ALL=C.UTF-8"
        "HOME=${home}"
        # The record of in-place writes where files keep no marks.
        "XDG_STATE_HOME=${home}/.local/state"
        "XDG_RUNTIME_DIR=${TERRANT_TEST_RUNTIME_DIR}"
        # Python keeps no byte code beside the test scripts of the checkout.
        "PYTHONDONTWRITEBYTECODE=1"
        # Mesa finds its shader cache through the password file, not HOME:
        # the GL views under Xvfb would write into the user's own ~/.cache.
        "MESA_SHADER_CACHE_DISABLE=true"
        "TERRANT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        "TERRANT_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    set(${out} ${env} PARENT_SCOPE)
endfunction()

# terrant_test_timeout(NAME [SECONDS])
# The time limit of a registered test: SECONDS (60 when empty), but never
# less than ten times its cost in tests/TestCosts.txt, times
# TERRANT_TEST_TIMEOUT_SCALE. The costs come from a full run on many cores;
# on two cores shared with busy loops the long tests took up to 9.5 times
# their cost, so ten times leaves room for a run twice as slow alone on two
# cores, slowed five times by the neighbours. Every later change of a limit
# goes through here, so the scale reaches all.
function(terrant_test_timeout name seconds)
    if(NOT seconds)
        set(seconds 60)
    endif()
    if(DEFINED TERRANT_TEST_COST_${name})
        math(EXPR floor "${TERRANT_TEST_COST_${name}} * 10")
        if(floor GREATER seconds)
            set(seconds ${floor})
        endif()
    endif()
    math(EXPR seconds "${seconds} * ${TERRANT_TEST_TIMEOUT_SCALE}")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
endfunction()

# Environment (later entries override earlier ones), timeout and labels of a
# registered test.
function(_terrant_test_properties name leaks timeout labels extra_env)
    _terrant_test_env(${name} env)
    if(leaks)
        list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
    else()
        list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    endif()
    foreach(entry ${extra_env})
        string(REGEX REPLACE "=.*" "" key "${entry}")
        list(FILTER env EXCLUDE REGEX "^${key}=")
        list(APPEND env "${entry}")
    endforeach()
    # A skip (exit status 77, or RunToEnd's line for it) is counted as one.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" SKIP_RETURN_CODE 77
        SKIP_REGULAR_EXPRESSION "RunToEnd: a skip \\(exit status 77\\)")
    terrant_test_timeout(${name} "${timeout}")
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    if(DEFINED TERRANT_TEST_COST_${name})
        set_tests_properties(${name} PROPERTIES COST ${TERRANT_TEST_COST_${name}})
    endif()
endfunction()

# terrant_test_program(NAME n SOURCES s... [LIBS l...] [QTEST])
# The program of a test as terrant_add_test builds it (its main, the skips,
# the dialog guard), without registering it: for the test kit's own tests.
function(terrant_test_program)
    cmake_parse_arguments(T "QTEST" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    terrant_use_test_paths(${T_NAME})
    if(T_QTEST)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt5::Test terrant_qtest_skips)
        target_link_options(${T_NAME} PRIVATE ${TERRANT_QTEST_WRAP})
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock terrant_gtest_main)
    endif()
    _terrant_links_widgets(window_test ${T_LIBS})
    if(window_test)
        target_link_libraries(${T_NAME} PRIVATE terrant_test_dialog_guard)
    endif()
endfunction()

# terrant_add_test(NAME n SOURCES s... [LIBS l...] [QTEST] [XVFB] [LEAKS]
#                  [ENV k=v...] [ARGS a...] [TIMEOUT sec] [LABELS l...])
# A gtest executable (linked with the main of tests/support/GtestMain.cpp)
# unless QTEST is given, in which case the sources provide their own main
# (QTEST_MAIN), whose QTest::qExec is wrapped (QtestSkips.cpp). A test that links
# QtWidgets gets the dialog guard. LEAKS turns on
# LeakSanitizer in sanitizer builds; Qt tests leave it off (Qt's own caches).
function(terrant_add_test)
    cmake_parse_arguments(T "QTEST;XVFB;LEAKS" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;ARGS;LABELS" ${ARGN})
    set(kind "")
    if(T_QTEST)
        set(kind QTEST)
    endif()
    terrant_test_program(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS} ${kind})
    set(cmd $<TARGET_FILE:${T_NAME}>)
    if(T_XVFB)
        if(NOT XVFB_RUN)
            message(WARNING "xvfb-run not found: ${T_NAME} is not registered")
            return()
        endif()
        set(cmd ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${cmd})
    endif()
    _terrant_fresh_home(${T_NAME} fresh)
    add_test(NAME ${T_NAME} COMMAND ${fresh} ${cmd} ${T_ARGS} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(extra_env ${T_ENV})
    if(T_XVFB)
        list(PREPEND extra_env "QT_QPA_PLATFORM=xcb")
    endif()
    _terrant_test_properties(${T_NAME} "${T_LEAKS}" "${T_TIMEOUT}" "${T_LABELS}" "${extra_env}")
endfunction()

# terrant_add_command_test(NAME n COMMAND c... [END regex] [ENV k=v...] [LEAKS]
#                          [TIMEOUT s] [LABELS l...] [WORKING_DIRECTORY d])
# A test that runs a command (a program under test, a shell or Tcl script).
# With END it passes only when the command exits with 0 and printed a line
# matching END (the harness's end report), so a script that returns early
# fails. Tcl scripts must give END.
function(terrant_add_command_test)
    cmake_parse_arguments(T "LEAKS" "NAME;TIMEOUT;WORKING_DIRECTORY;END" "COMMAND;ENV;LABELS" ${ARGN})
    if(NOT T_WORKING_DIRECTORY)
        set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(command ${T_COMMAND})
    if(T_END)
        set(command ${CMAKE_COMMAND} -DEND=${T_END} -P ${CMAKE_SOURCE_DIR}/cmake/RunToEnd.cmake ${T_COMMAND})
    elseif(T_COMMAND MATCHES "\\.tcl(;|$)")
        message(FATAL_ERROR "${T_NAME}: a Tcl-script test needs END, the line its harness prints at its end")
    endif()
    _terrant_fresh_home(${T_NAME} fresh)
    add_test(NAME ${T_NAME} COMMAND ${fresh} ${command} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    _terrant_test_properties(${T_NAME} "${T_LEAKS}" "${T_TIMEOUT}" "${T_LABELS}" "${T_ENV}")
endfunction()

# terrant_kernel_feature_tests(LABEL l TESTS t...)
# The tests t need a kernel feature that the kernel's settings or a
# container may refuse (namespaces): where it is refused they are skipped
# with the reason, as every test that cannot run here is (exit status 77,
# tests/support/SkipSupport.h, skip.sh; a command test's 77 comes as
# RunToEnd's skip line), and TERRANT_TESTS_NO_SKIP=1 turns the skip into a
# failure. The label l names them (ctest -L l).
function(terrant_kernel_feature_tests)
    cmake_parse_arguments(T "" "LABEL" "TESTS" ${ARGN})
    foreach(test ${T_TESTS})
        get_test_property(${test} LABELS labels)
        if(NOT labels)
            set(labels "")
        endif()
        list(APPEND labels ${T_LABEL})
        set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endforeach()
endfunction()

# terrant_temporary_folder(NAME n TESTS t...)
# The tests t (of the current folder) share a temporary folder (TMPDIR) of
# their own below the build folder, emptied before the first of them runs;
# the test n, after the last of them, fails naming anything they left there.
function(terrant_temporary_folder)
    cmake_parse_arguments(T "" "NAME" "TESTS" ${ARGN})
    set(folder ${CMAKE_BINARY_DIR}/test-tmp/${T_NAME})
    set(script ${CMAKE_SOURCE_DIR}/cmake/TemporaryFolder.cmake)
    terrant_add_command_test(NAME ${T_NAME}_prepare
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DMODE=prepare -P ${script})
    terrant_add_command_test(NAME ${T_NAME}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DMODE=check -P ${script})
    set_tests_properties(${T_NAME}_prepare PROPERTIES FIXTURES_SETUP ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_CLEANUP ${T_NAME})
    foreach(test ${T_TESTS})
        if(TEST ${test})
            get_test_property(${test} ENVIRONMENT env)
            list(APPEND env "TMPDIR=${folder}")
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED ${T_NAME})
        endif()
    endforeach()
endfunction()

# terrant_glob_tests(LIBS l... [PREFIX p] [LEAKS])
# Registers every test_*.cpp (GoogleTest) and tst_*.cpp (QtTest) of the
# current folder as its own test, then adds every sub-folder that has a
# CMakeLists.txt. Test names are <prefix>_<file stem>.
function(terrant_glob_tests)
    cmake_parse_arguments(G "LEAKS" "PREFIX" "LIBS" ${ARGN})
    if(NOT G_PREFIX)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
        string(REPLACE "/" "_" G_PREFIX "${rel}")
    endif()
    set(leaks "")
    if(G_LEAKS)
        set(leaks LEAKS)
    endif()
    file(GLOB gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    foreach(src ${gtests})
        get_filename_component(stem ${src} NAME_WE)
        terrant_add_test(NAME ${G_PREFIX}_${stem} SOURCES ${src} LIBS ${G_LIBS} ${leaks})
    endforeach()
    file(GLOB qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src ${qtests})
        get_filename_component(stem ${src} NAME_WE)
        terrant_add_test(NAME ${G_PREFIX}_${stem} SOURCES ${src} LIBS ${G_LIBS} QTEST ${leaks})
    endforeach()
    file(GLOB subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(sub ${subs})
        if(IS_DIRECTORY ${sub} AND EXISTS ${sub}/CMakeLists.txt)
            add_subdirectory(${sub})
        endif()
    endforeach()
endfunction()

# A file system that refuses locks, for the save paths: preloaded, the
# library makes flock() and fcntl() locks fail with ENOLCK, and with
# NO_O_TMPFILE=1 also O_TMPFILE; further variables give a slow lock call, a
# clock ahead of the file times, a log of syncs and names, a failing folder
# sync and a kill at the rename (tests/support/NoLocksPreload.c). It is
# built without sanitizers; preloaded before the sanitizer's runtime, the
# runtime's check of the library order is turned off.
add_library(terrant_nolocks SHARED ${CMAKE_SOURCE_DIR}/tests/support/NoLocksPreload.c)
set_target_properties(terrant_nolocks PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
target_link_libraries(terrant_nolocks PRIVATE ${CMAKE_DL_LIBS})
# Proves, before the tests that run under the library, that it loads and
# does what their mode asks (tests/support/nolocks_probe.c): the tests of a
# mode require its probe (fixture nolocks_<mode>), so without the library
# they fail instead of running with working locks.
add_executable(terrant_nolocks_probe ${CMAKE_SOURCE_DIR}/tests/support/nolocks_probe.c)
target_link_libraries(terrant_nolocks_probe PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(terrant_nolocks_probe terrant_nolocks)

# Leaves what killed saves leave beside a file (tests/support/killed_saves.cpp).
# The scripts that use it run under the preload library: building it builds
# the library.
add_executable(terrant_killed_saves ${CMAKE_SOURCE_DIR}/tests/support/killed_saves.cpp)
target_link_libraries(terrant_killed_saves PRIVATE core_filesafety)
target_include_directories(terrant_killed_saves PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
add_dependencies(terrant_killed_saves terrant_nolocks)

# Holds a save or a lock until told to go on, or leaves what a save killed
# in place leaves (tests/support/held_writer.cpp).
add_executable(terrant_held_writer ${CMAKE_SOURCE_DIR}/tests/support/held_writer.cpp)
target_link_libraries(terrant_held_writer PRIVATE core_filesafety)

# Holds or looks for the mark of a file open in a program, as another
# program (tests/support/held_open.cpp).
add_executable(terrant_held_open ${CMAKE_SOURCE_DIR}/tests/support/held_open.cpp)
target_link_libraries(terrant_held_open PRIVATE core_filesafety)

# The environment of a test run under terrant_nolocks: `mode` is "named"
# (locks refused, no O_TMPFILE), "locks" (locks work) or anything else
# (locks refused).
function(terrant_nolocks_env out mode)
    set(env "LD_PRELOAD=$<TARGET_FILE:terrant_nolocks>"
            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0")
    if(mode STREQUAL "named")
        list(APPEND env "NO_O_TMPFILE=1")
    elseif(mode STREQUAL "locks")
        list(APPEND env "PRELOAD_LOCKS=work")
    endif()
    set(${out} ${env} PARENT_SCOPE)
endfunction()

# The probe of each mode (see terrant_nolocks_probe above).
foreach(mode refused named locks)
    terrant_nolocks_env(_probe_env ${mode})
    _terrant_fresh_home(terrant_nolocks_probe_${mode} fresh)
    add_test(NAME terrant_nolocks_probe_${mode} COMMAND ${fresh} $<TARGET_FILE:terrant_nolocks_probe>)
    _terrant_test_properties(terrant_nolocks_probe_${mode} "" "" "nolocks" "${_probe_env}")
    set_tests_properties(terrant_nolocks_probe_${mode} PROPERTIES FIXTURES_SETUP nolocks_${mode})
endforeach()

# terrant_nolocks_tests(NAME n TARGET t [ARGS a...] [TIMEOUT s] [WITH_LOCKS] [ENV k=v...])
# terrant_nolocks_tests(NAME n COMMAND c... END regex [TIMEOUT s] [WITH_LOCKS] [ENV k=v...])
# Runs the test program `t` (registered as the test t; with ARGS, e.g. the
# cases that save) or a command (see terrant_add_command_test) under
# terrant_nolocks: as n with O_TMPFILE and as n_named without it; with
# WITH_LOCKS also as n_locks, where locks work (for the library's other
# faults). Each run requires its mode's probe; the program `t` builds the
# library. Its cases that need the library fail without it; they are left
# out where it is not loaded, by their names: the gtest cases and QtTest
# functions named *UnderPreload out of the plain test t, and those named
# *WhereLocksAreRefused out of it and out of the run where locks work.
function(terrant_nolocks_tests)
    cmake_parse_arguments(T "WITH_LOCKS" "NAME;TARGET;TIMEOUT;END" "ARGS;COMMAND;ENV" ${ARGN})
    set(modes refused named)
    if(T_WITH_LOCKS)
        list(APPEND modes locks)
    endif()
    if(T_TARGET)
        add_dependencies(${T_TARGET} terrant_nolocks)
        if(TEST ${T_TARGET})
            get_test_property(${T_TARGET} ENVIRONMENT plain_env)
            list(APPEND plain_env "GTEST_FILTER=-*UnderPreload:*WhereLocksAreRefused"
                "TERRANT_QTEST_EXCLUDE=*UnderPreload:*WhereLocksAreRefused")
            set_tests_properties(${T_TARGET} PROPERTIES ENVIRONMENT "${plain_env}")
        endif()
    endif()
    foreach(mode ${modes})
        set(name ${T_NAME})
        if(NOT mode STREQUAL "refused")
            set(name ${name}_${mode})
        endif()
        terrant_nolocks_env(env ${mode})
        list(APPEND env ${T_ENV})
        set(args ${T_ARGS})
        if(mode STREQUAL "locks")
            # A filter of the arguments takes the case out; without one the
            # environment's does.
            if(args MATCHES "--gtest_filter=")
                list(TRANSFORM args REPLACE "^(--gtest_filter=[^-]*-.*)$" "\\1:*WhereLocksAreRefused")
                list(TRANSFORM args REPLACE "^(--gtest_filter=[^-]*)$" "\\1-*WhereLocksAreRefused")
            else()
                list(APPEND env "GTEST_FILTER=-*WhereLocksAreRefused" "TERRANT_QTEST_EXCLUDE=*WhereLocksAreRefused")
            endif()
        endif()
        if(T_TARGET)
            get_target_property(dir ${T_TARGET} BINARY_DIR)
            _terrant_fresh_home(${name} fresh)
            add_test(NAME ${name} COMMAND ${fresh} $<TARGET_FILE:${T_TARGET}> ${args} WORKING_DIRECTORY ${dir})
            _terrant_test_properties(${name} "" "${T_TIMEOUT}" "nolocks" "${env}")
            # The runs of one program may share folders below the build.
            set_tests_properties(${T_TARGET} ${name} PROPERTIES RESOURCE_LOCK ${T_TARGET})
        else()
            terrant_add_command_test(NAME ${name} END "${T_END}" TIMEOUT "${T_TIMEOUT}" LABELS nolocks ENV ${env}
                COMMAND ${T_COMMAND})
        endif()
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED nolocks_${mode})
    endforeach()
endfunction()
