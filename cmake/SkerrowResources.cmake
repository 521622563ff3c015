# The two embedded image sets, the embedded text faces and the optional artwork generator.

# One resource unit (a static library with a generated header and source) from files
# under resources/, in the order given.
function(skerrow_add_resource_unit target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(header "${out_dir}/${ARG_HEADER}.h")
    set(source "${out_dir}/${ARG_HEADER}.cpp")
    set(inputs "")
    foreach(file IN LISTS ARG_FILES)
        list(APPEND inputs "${PROJECT_SOURCE_DIR}/resources/${file}")
    endforeach()
    string(REPLACE ";" "|" joined "${inputs}")
    add_custom_command(OUTPUT "${header}" "${source}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
        COMMAND "${CMAKE_COMMAND}" "-DUNIT_NAMESPACE=${ARG_NAMESPACE}" "-DUNIT_HEADER=${header}"
                "-DUNIT_SOURCE=${source}" "-DUNIT_FILES=${joined}"
                -P "${PROJECT_SOURCE_DIR}/cmake/ResourceUnit.cmake"
        DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/ResourceUnit.cmake"
        VERBATIM)
    add_library(${target} STATIC "${source}" "${header}")
    target_include_directories(${target} INTERFACE "${out_dir}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

skerrow_add_resource_unit(skerrow_kit_resources
    NAMESPACE morvel::KitResources
    HEADER KitResources
    FILES
        morvel_badge_128.png
        knob_base_128.png
        knob_skerrow-midi_128.png
        knob_fizzwick_128.png
        knob_brindle-box_128.png
        knob_quillon_128.png
        knob_marrowby_128.png
        knob_tansel_128.png
        knob_ombry_128.png
        knob_glenvar_128.png
        knob_pettle_128.png
        knob_sorrin_128.png
        knob_wexlo_128.png
        knob_dunquay_128.png
        knob_halvey_128.png
        knob_corrible_256.png)

skerrow_add_resource_unit(skerrow_product_resources
    NAMESPACE morvel::ProductResources
    HEADER ProductResources
    FILES
        station_chord.png
        station_rec1.png
        station_rec2.png
        station_rec3.png
        skknob_pink_160.png
        skknob_yellow_160.png
        skknob_peri_160.png
        skknob_mint_160.png)

# The text faces that stand in for the Windows system fonts elsewhere, read from the
# installed fonts-inter package at build time (never committed). Windows has the real ones.
if(NOT WIN32)
    find_file(SKERROW_FONT_BLACK Inter-Black.otf
        PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter NO_DEFAULT_PATH)
    find_file(SKERROW_FONT_BOLD Inter-Bold.otf
        PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter NO_DEFAULT_PATH)

    if(SKERROW_FONT_BLACK AND SKERROW_FONT_BOLD)
        juce_add_binary_data(skerrow_fonts
            HEADER_NAME EmbeddedFonts.h
            NAMESPACE EmbeddedFonts
            SOURCES "${SKERROW_FONT_BLACK}" "${SKERROW_FONT_BOLD}")
        set_target_properties(skerrow_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_link_libraries(SkerrowMIDI PRIVATE skerrow_fonts)
        target_compile_definitions(SkerrowMIDI PRIVATE SKERROW_EMBEDDED_FONTS=1)
    else()
        message(WARNING "fonts-inter is not installed: text falls back to the system's sans-serif face")
    endif()
endif()

target_link_libraries(SkerrowMIDI PUBLIC skerrow_kit_resources skerrow_product_resources)

# Draws the committed artwork under resources/; built only on request:
#   cmake --build build --target skerrow_artgen && build/tools/artgen/skerrow_artgen_artefacts/Release/skerrow_artgen resources
option(SKERROW_ARTGEN "Offer the artwork generator target" ON)
if(SKERROW_ARTGEN AND NOT WIN32)
    add_subdirectory(tools/artgen)
endif()
