# The checked build instruments everything it compiles, JUCE included, so that a report always
# points at the real source of a fault. The thread-sanitized build does the same with
# ThreadSanitizer, which cannot be combined with AddressSanitizer.
if(QUOR_SANITIZE AND QUOR_THREAD_SANITIZE)
    message(FATAL_ERROR "QUOR_SANITIZE and QUOR_THREAD_SANITIZE exclude each other")
endif()

if(QUOR_SANITIZE)
    set(quor_sanitizer_flags
        -fsanitize=address,undefined
        -fno-omit-frame-pointer)
elseif(QUOR_THREAD_SANITIZE)
    set(quor_sanitizer_flags
        -fsanitize=thread
        -fno-omit-frame-pointer)
endif()

if(quor_sanitizer_flags)
    add_compile_options(${quor_sanitizer_flags})
    add_link_options(${quor_sanitizer_flags})
endif()
