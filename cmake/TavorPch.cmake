# Precompiled headers and unity builds, applied to every target once all are defined
# (tavor_apply_build_speedups at the end of the top CMakeLists.txt), so new libraries,
# programs, tests and benchmarks get them without a line of their own.
#
# With TAVOR_PCH=ON, two shared headers: Qt's common classes, and those plus GoogleTest for
# tests. Every target reuses one of them (REUSE_FROM), so each is compiled once. A reused header is
# only valid with the same compiler flags and Qt module definitions: targets with compile
# options of their own (the fuzzer), or without the platform library's Qt modules,
# compile without one. Set the target property TAVOR_NO_PCH to opt out.
#
# With TAVOR_UNITY=ON every target (libraries, programs, test object libraries, benchmarks)
# is unity-built, TAVOR_UNITY_BATCH files a translation unit: most of a file's compile time
# here is Qt's and GoogleTest's inline templates, paid once per unit. scripts/test and
# scripts/demo switch it on; the option stays off so a plain configure builds file by file,
# which shows a missing include at once. Helpers in anonymous namespaces of one target need
# distinct names. Set SKIP_UNITY_BUILD_INCLUSION on a source, or TAVOR_NO_UNITY on a
# target, to keep it apart.
# The shared headers are off by default: measured on the shared 8-core machine, loading the
# ~200 MB header (debug information, sanitizers) cost more system time than it saved in
# parsing (see docs/conventions.md). Worth measuring again on a quiet CI machine.
option(TAVOR_PCH "Precompiled headers for Qt and GoogleTest" OFF)
option(TAVOR_UNITY "Unity-build every target" OFF)
set(TAVOR_UNITY_BATCH 8 CACHE STRING "Source files per unity translation unit")
if(TAVOR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns of a class using a type of an anonymous namespace when the class is in an
    # included file, which every source of a unity unit is; meant for headers, not for these.
    add_compile_options(-Wno-subobject-linkage)
endif()

set(TAVOR_PCH_QT
    <QApplication> <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDialog> <QDir>
    <QFile> <QFileInfo> <QHash> <QKeyEvent> <QLabel> <QLineEdit> <QList> <QMap> <QObject>
    <QPainter> <QPointer> <QPushButton> <QRegularExpression> <QSqlDatabase> <QSqlError>
    <QSqlQuery> <QSqlRecord> <QString> <QStringList> <QTemporaryDir> <QTimer> <QVariant>
    <QVBoxLayout> <QWidget>
    <algorithm> <functional> <map> <memory> <string> <vector>)
# The Qt modules every target gets through the platform library; the shared headers are
# compiled with the same QT_*_LIB definitions as the targets that use them.
set(TAVOR_PCH_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network Qt6::PrintSupport Qt6::SerialPort)

function(_tavor_pch_provider name)
    cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
    set(src ${CMAKE_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${src})
        file(WRITE ${src} "// Holds the shared precompiled header.\n")
    endif()
    add_library(${name} OBJECT ${src})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

function(_tavor_targets_in dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _tavor_targets_in(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_tavor_is_test target out)
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(result FALSE)
    if(libs AND ("tavor_testmain" IN_LIST libs OR "GTest::gtest" IN_LIST libs OR "GTest::GTest" IN_LIST libs))
        set(result TRUE)
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether <target> gets the platform library's usage requirements (and so its Qt modules'
# QT_*_LIB definitions, which a precompiled header must be used with).
function(_tavor_uses_platform target out)
    set(result FALSE)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        if(t STREQUAL "platform")
            set(result TRUE)
            break()
        endif()
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(imported ${t} IMPORTED)
        if(imported)
            continue()
        endif()
        if(t STREQUAL target)
            get_target_property(libs ${t} LINK_LIBRARIES)
        else()
            get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
        endif()
        if(libs)
            list(FILTER libs EXCLUDE REGEX "^\\$<")
            list(APPEND queue ${libs})
        endif()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(tavor_apply_build_speedups)
    set(pch_qt "")
    set(pch_test "")
    if(TAVOR_PCH)
        _tavor_pch_provider(tavor_pch_qt HEADERS ${TAVOR_PCH_QT} LIBS ${TAVOR_PCH_QT_LIBS})
        set(pch_qt tavor_pch_qt)
        if(TARGET tavor_testmain)
            # Imported targets are per folder: tests/ found GoogleTest for itself.
            find_package(GTest REQUIRED)
            _tavor_pch_provider(tavor_pch_test
                HEADERS ${TAVOR_PCH_QT} <gtest/gtest.h> <gmock/gmock.h>
                LIBS ${TAVOR_PCH_QT_LIBS} GTest::gtest GTest::gmock)
            set(pch_test tavor_pch_test)
        endif()
    endif()
    get_directory_property(common_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
    _tavor_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        if(target MATCHES "^tavor_pch_")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        _tavor_is_test(${target} is_test)
        if(TAVOR_UNITY)
            get_target_property(no_unity ${target} TAVOR_NO_UNITY)
            if(NOT no_unity)
                set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVOR_UNITY_BATCH})
            endif()
        endif()
        get_target_property(no_pch ${target} TAVOR_NO_PCH)
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(NOT options)
            set(options "")
        endif()
        if(no_pch OR NOT "${options}" STREQUAL "${common_options}")
            continue()
        endif()
        _tavor_uses_platform(${target} uses_platform)
        if(NOT uses_platform)
            continue()
        endif()
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(own OR reused)
            continue()
        endif()
        if(is_test OR target STREQUAL "tavor_testmain")
            if(pch_test)
                target_precompile_headers(${target} REUSE_FROM ${pch_test})
            endif()
        elseif(pch_qt)
            target_precompile_headers(${target} REUSE_FROM ${pch_qt})
        endif()
    endforeach()
endfunction()
