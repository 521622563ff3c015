# Fails when a file of the kit includes anything but the kit's own files, its two
# generated image sets, the shared DSP folder, JUCE or the standard library: the kit
# is the maker's shared library and must build without this product.
# Arguments: -DKIT=<folder of the kit's sources>.
file(GLOB kit_files "${KIT}/*.h" "${KIT}/*.cpp")

if(NOT kit_files)
    message(FATAL_ERROR "no kit sources in ${KIT}")
endif()

foreach(kit_file IN LISTS kit_files)
    file(STRINGS "${kit_file}" include_lines REGEX "^[ \t]*#[ \t]*include")
    get_filename_component(kit_name "${kit_file}" NAME)

    foreach(line IN LISTS include_lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(target "${CMAKE_MATCH_1}")

            if(target MATCHES "^dsp/[^/]+$" OR target STREQUAL "KitResources.h" OR target STREQUAL "ProductResources.h")
                continue()
            endif()

            if(NOT target MATCHES "/" AND EXISTS "${KIT}/${target}")
                continue()
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            # JUCE's modules, or a header of the standard library (no folder).
            if(CMAKE_MATCH_1 MATCHES "^juce_[a-z_]+/juce_[a-z_]+\\.h$" OR NOT CMAKE_MATCH_1 MATCHES "[/.]")
                continue()
            endif()
        endif()

        message(SEND_ERROR "${kit_name} includes something outside the kit: ${line}")
    endforeach()
endforeach()
