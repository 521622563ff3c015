# Writes one embedded-resource unit (a header and a source) from a list of files.
# Run at build time with:
#   -DUNIT_NAMESPACE=ns::Name -DUNIT_HEADER=... -DUNIT_SOURCE=... -DUNIT_FILES=a|b|c
# A resource id is the file name with "." turned into "_" and "-" dropped; the data is
# found by a 32-bit hash of the id (h = h * 31 + c).

cmake_minimum_required(VERSION 3.22)

string(REPLACE "|" ";" files "${UNIT_FILES}")
get_filename_component(header_name "${UNIT_HEADER}" NAME)

set(decls "")
set(data "")
set(cases "")
set(names "")
set(sources "")
set(hashes "")
set(index 0)

foreach(file IN LISTS files)
    get_filename_component(file_name "${file}" NAME)
    string(REPLACE "." "_" id "${file_name}")
    string(REPLACE "-" "" id "${id}")

    set(hash 0)
    string(LENGTH "${id}" id_length)
    math(EXPR last "${id_length} - 1")
    foreach(i RANGE 0 ${last})
        string(SUBSTRING "${id}" ${i} 1 ch)
        string(HEX "${ch}" ch_hex)
        math(EXPR hash "(${hash} * 31 + 0x${ch_hex}) & 0xffffffff")
    endforeach()
    if(hash IN_LIST hashes)
        message(FATAL_ERROR "Two resource ids share the hash of ${id}")
    endif()
    list(APPEND hashes ${hash})
    math(EXPR hash_hex "${hash}" OUTPUT_FORMAT HEXADECIMAL)

    file(READ "${file}" bytes HEX)
    string(LENGTH "${bytes}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")

    string(APPEND decls "    extern const char*   ${id};\n    const int            ${id}Size = ${size};\n\n")
    string(APPEND data "static const unsigned char resource_data_${index}[] =\n{\n${bytes}0x00 };\n\nconst char* ${id} = (const char*) resource_data_${index};\n\n")
    string(APPEND cases "        case ${hash_hex}:  numBytes = ${size}; return ${id};\n")
    string(APPEND names "    \"${id}\",\n")
    string(APPEND sources "    \"${file_name}\",\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${UNIT_HEADER}.tmp"
"/* Generated at build time from the files under resources/; do not edit. */

#pragma once

namespace ${UNIT_NAMESPACE}
{
${decls}    /** Number of resources in this unit. */
    const int resourceCount = ${index};

    /** The resource ids, in table order. */
    extern const char* resourceNames[];

    /** The file names the resources were made from, parallel to resourceNames. */
    extern const char* sourceFileNames[];

    /** The data of a resource by id, with its size in bytes; null and 0 when unknown. */
    const char* findResource (const char* id, int& dataSizeInBytes);

    /** The file name a resource was made from; null when the id is not in this unit. */
    const char* sourceFileNameOf (const char* id);
}
")

file(WRITE "${UNIT_SOURCE}.tmp"
"/* Generated at build time from the files under resources/; do not edit. */

#include <cstring>

namespace ${UNIT_NAMESPACE}
{

${data}const char* findResource (const char* id, int& numBytes)
{
    unsigned int hash = 0;

    if (id != nullptr)
        while (*id != 0)
            hash = 31 * hash + (unsigned int) *id++;

    switch (hash)
    {
${cases}        default: break;
    }

    numBytes = 0;
    return nullptr;
}

const char* resourceNames[] =
{
${names}};

const char* sourceFileNames[] =
{
${sources}};

const char* sourceFileNameOf (const char* id)
{
    if (id == nullptr)
        return nullptr;

    for (int i = 0; i < resourceCount; ++i)
        if (std::strcmp (resourceNames[i], id) == 0)
            return sourceFileNames[i];

    return nullptr;
}

}
")

string(PREPEND data "#include \"${header_name}\"\n\n")
file(READ "${UNIT_SOURCE}.tmp" body)
file(WRITE "${UNIT_SOURCE}.tmp" "#include \"${header_name}\"\n${body}")
file(COPY_FILE "${UNIT_HEADER}.tmp" "${UNIT_HEADER}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${UNIT_SOURCE}.tmp" "${UNIT_SOURCE}" ONLY_IF_DIFFERENT)
file(REMOVE "${UNIT_HEADER}.tmp" "${UNIT_SOURCE}.tmp")
