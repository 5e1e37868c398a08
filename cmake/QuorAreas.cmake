# One static library per area of the source tree. Sources are collected from the area's folder;
# includes are written from the repository root ("core/runtime/EventBuffer.h").

add_library(quor_warnings INTERFACE)
target_compile_options(quor_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-missing-field-initializers)

# quor_add_area(<target> [DEPENDS <targets>...] [EXCLUDE <files>...])
# Builds the library <target> from every .cpp below the calling folder, except the files named
# after EXCLUDE (relative to the folder), which a smaller library of the folder builds instead.
function(quor_add_area target)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.h")

    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()

    set(implementation_files ${sources})
    list(FILTER implementation_files INCLUDE REGEX "\\.cpp$")

    # An area whose code lives only in headers so far is an interface library.
    if(NOT implementation_files)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE quor_juce ${ARG_DEPENDS})
        return()
    endif()

    add_library(${target} STATIC ${sources})

    # The areas call each other (the core creates modules, modules use the core), so the linker
    # may have to scan the archives of that cycle several times.
    set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)

    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target}
        PUBLIC quor_juce ${ARG_DEPENDS}
        PRIVATE quor_warnings)
endfunction()
