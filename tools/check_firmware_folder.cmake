# cmake -DFOLDER=<folder> -DMARK=<generated mark> -P check_firmware_folder.cmake
# Whether a folder holds the nine files of a firmware image set, each of a size its kind can
# have, and a flash programmer that is not the generated one. Ranges are generous: they catch a
# missing, empty, truncated or swapped file, not a wrong version.
set(plausible_sizes
    # file                 smallest     largest
    partition.mbn          16           65536
    qcsblhd_cfgdata.mbn    40           1048576
    qcsbl.mbn              1024         4194304
    oemsblhd.mbn           40           40
    oemsbl.mbn             1024         8388608
    amsshd.mbn             40           40
    amss.mbn               65536        67108864
    efs.mbn                1024         67108864
    armprg.bin             1024         2097152)

set(problems "")
while(plausible_sizes)
    list(POP_FRONT plausible_sizes name smallest largest)
    set(file "${FOLDER}/${name}")
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        string(APPEND problems "\n  ${name} is missing")
        continue()
    endif()
    file(SIZE "${file}" size)
    if(size LESS smallest OR size GREATER largest)
        string(APPEND problems
            "\n  ${name} has ${size} bytes; such a file has ${smallest} to ${largest}")
    endif()
endwhile()

if(EXISTS "${FOLDER}/armprg.bin")
    string(LENGTH "${MARK}" mark_length)
    string(HEX "${MARK}" mark_hex)
    file(READ "${FOLDER}/armprg.bin" start LIMIT ${mark_length} HEX)
    if(start STREQUAL mark_hex)
        string(APPEND problems
            "\n  armprg.bin is the generated flash programmer: the folder holds the generated "
            "image set, not firmware")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "The firmware folder ${FOLDER} cannot be embedded:${problems}")
endif()
