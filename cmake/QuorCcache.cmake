# Routes every compile through ccache when it is installed. The base directory is the checkout,
# so a fresh clone in another folder on the same machine hits the same cache entries.
find_program(QUOR_CCACHE_PROGRAM ccache)

if(QUOR_CCACHE_PROGRAM)
    set(quor_launcher
        "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=true"
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,pch_defines"
        "${QUOR_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${quor_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${quor_launcher})
    message(STATUS "Compiling through ccache (base directory ${PROJECT_SOURCE_DIR})")
endif()
