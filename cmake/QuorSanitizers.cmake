# The checked build instruments everything it compiles, JUCE included, so that a report always
# points at the real source of a fault.
if(QUOR_SANITIZE)
    set(quor_sanitizer_flags
        -fsanitize=address,undefined
        -fno-omit-frame-pointer)
    add_compile_options(${quor_sanitizer_flags})
    add_link_options(${quor_sanitizer_flags})
endif()
