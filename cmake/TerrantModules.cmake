# Module libraries declared in one table per source tree.
#
# A modules table (core_src/modules.txt, varlo/modules.txt,
# quilda/modules.txt) sits in the root of its tree and has one line per module:
#     <folder> <layer> uses=<module>,... links=<library>,...
# and "@..." lines that only the build check reads. `uses` names the modules
# of the same table whose headers the module includes; `links` names other
# libraries (Qt, Tcl, or the core_<module> libraries of another tree). Each
# folder's CMakeLists.txt calls terrant_module() with its explicit source
# list; the target is <prefix>_<folder> and links exactly what its line
# declares. scripts/check-modules.py reads the same table.

# terrant_read_modules(<table> <prefix>)
# Reads the table into MODULES_<prefix> (the folders, in table order),
# MODULE_<prefix>_<folder>_{LAYER,USES,LINKS} and MODULES_ROOT_<prefix> (the
# table's folder, the one include root of the tree) in the caller's scope.
function(terrant_read_modules table prefix)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    get_filename_component(root ${table} DIRECTORY)
    set(MODULES_ROOT_${prefix} ${root} PARENT_SCOPE)
    file(STRINGS ${table} lines)
    set(names "")
    foreach(line ${lines})
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^[#@]")
            continue()
        endif()
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(GET fields 0 name)
        list(GET fields 1 layer)
        set(uses "")
        set(links "")
        foreach(f ${fields})
            if(f MATCHES "^uses=(.*)$")
                string(REPLACE "," ";" uses "${CMAKE_MATCH_1}")
            elseif(f MATCHES "^links=(.*)$")
                string(REPLACE "," ";" links "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        list(APPEND names ${name})
        set(MODULE_${prefix}_${name}_LAYER ${layer} PARENT_SCOPE)
        set(MODULE_${prefix}_${name}_USES "${uses}" PARENT_SCOPE)
        set(MODULE_${prefix}_${name}_LINKS "${links}" PARENT_SCOPE)
    endforeach()
    set(MODULES_${prefix} ${names} PARENT_SCOPE)
endfunction()

# The kind of every module library (TERRANT_SHARED_MODULES).
if(TERRANT_SHARED_MODULES)
    set(TERRANT_MODULE_LIBRARY_TYPE SHARED)
else()
    set(TERRANT_MODULE_LIBRARY_TYPE STATIC)
endif()

# terrant_module(<prefix> SOURCES <file>...)
# The library <prefix>_<folder> of the current folder (static, or shared
# with TERRANT_SHARED_MODULES), linking the
# modules and libraries its table line declares, with the tree's root and the
# generated folder (version.h) as its include path and the warnings on.
function(terrant_module prefix)
    cmake_parse_arguments(M "" "" "SOURCES" ${ARGN})
    get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(NOT DEFINED MODULE_${prefix}_${name}_LAYER)
        message(FATAL_ERROR "Module ${name} is not declared in the ${prefix} modules table")
    endif()
    set(target ${prefix}_${name})
    add_library(${target} ${TERRANT_MODULE_LIBRARY_TYPE} ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${MODULES_ROOT_${prefix}} ${CMAKE_BINARY_DIR}/generated)
    foreach(dep ${MODULE_${prefix}_${name}_USES})
        target_link_libraries(${target} PUBLIC ${prefix}_${dep})
    endforeach()
    target_link_libraries(${target} PUBLIC ${MODULE_${prefix}_${name}_LINKS})
    if(TERRANT_SHARED_MODULES)
        # A shared module finds every symbol it needs in what it links, and
        # calls its own functions directly, not through the symbol table.
        target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
    endif()
    if(TARGET terrant_warnings)
        target_link_libraries(${target} PRIVATE terrant_warnings)
    endif()
endfunction()

# terrant_module_links(<prefix>)
# Writes modules/<prefix>-links.txt in the build folder: each module target
# and each outside library it names, with its direct link libraries, for
# scripts/check-modules.py --links.
function(terrant_module_links prefix)
    set(graph "")
    set(outside "")
    foreach(module ${MODULES_${prefix}})
        string(APPEND graph "${prefix}_${module}: $<JOIN:$<TARGET_PROPERTY:${prefix}_${module},LINK_LIBRARIES>,;>\n")
        list(APPEND outside ${MODULE_${prefix}_${module}_LINKS})
    endforeach()
    list(REMOVE_DUPLICATES outside)
    foreach(lib ${outside})
        if(TARGET ${lib})
            string(APPEND graph "${lib}: $<JOIN:$<TARGET_PROPERTY:${lib},INTERFACE_LINK_LIBRARIES>,;>\n")
        endif()
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/modules/${prefix}-links.txt CONTENT "${graph}")
endfunction()
