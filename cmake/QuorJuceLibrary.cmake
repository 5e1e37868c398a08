# JUCE is compiled exactly once, into the static library `quor_juce`. Every area library, test,
# benchmark and plug-in target links it and gets the module headers, the configuration macros and
# the system libraries from it, but never the module sources: touching a project file therefore
# never recompiles a JUCE module.
#
# This is the only place where JUCE's configuration flags are set.

set(quor_juce_modules
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_cryptography
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_opengl
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_osc)

add_library(quor_juce STATIC)

target_link_libraries(quor_juce PRIVATE ${quor_juce_modules})

target_compile_definitions(quor_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=0
        JUCE_PLUGINHOST_AU=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_JACK=0
        JUCE_ALSA=1
    INTERFACE
        # The module availability flags and the standard definitions come from the module targets,
        # which are linked privately so that their sources stay in this library.
        $<TARGET_PROPERTY:quor_juce,COMPILE_DEFINITIONS>)

target_include_directories(quor_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:quor_juce,INCLUDE_DIRECTORIES>)

# Debian's JUCE uses the system's codec and image libraries instead of bundled copies.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUOR_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisenc vorbisfile ogg zlib)

target_link_libraries(quor_juce PUBLIC PkgConfig::QUOR_JUCE_SYSTEM_LIBS)

# JUCE's own code trips the project's warning flags; it is built with its defaults.
target_compile_options(quor_juce PRIVATE -w)
