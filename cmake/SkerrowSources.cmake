# Product sources. Every .cpp below src/ belongs to the shared code of both
# deliverables, except src/app, which only the standalone program compiles.
function(skerrow_add_sources target)
    file(GLOB_RECURSE shared_sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/src/dsp/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/core/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/engines/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/kit/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/editor/*.cpp"
        "${PROJECT_SOURCE_DIR}/src/platform/*.cpp")
    target_sources(${target} PRIVATE ${shared_sources})
    # Warnings for our own code only; JUCE's module sources build in the same target.
    set_source_files_properties(${shared_sources} PROPERTIES COMPILE_OPTIONS "${SKERROW_OWN_CODE_OPTIONS}")
endfunction()
