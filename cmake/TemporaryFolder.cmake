# cmake -DFOLDER=<folder> -DMODE=prepare|check -P TemporaryFolder.cmake
# prepare: the folder exists and is empty. check: fails naming what the
# tests left in it, and removes it.
if(MODE STREQUAL "prepare")
    file(REMOVE_RECURSE "${FOLDER}")
    file(MAKE_DIRECTORY "${FOLDER}")
    return()
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*")
file(REMOVE_RECURSE "${FOLDER}")
if(left)
    message("Left in the temporary folder ${FOLDER}:")
    foreach(name ${left})
        message("  ${name}")
    endforeach()
    message(FATAL_ERROR "The tests left files in the temporary folder.")
endif()

message("The temporary folder is empty.")
