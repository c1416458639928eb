# Writes the import libraries for the DLL's plain-named __stdcall exports:
# one for GNU linkers and one for MSVC's. Each refers to an export by the
# symbol a host's compiler emits for it (_Name@bytes) and imports it by its
# plain name.
# Inputs: NM, DLLTOOL, LLVM_DLLTOOL, DEF (the export list), OBJECTS (the
# objects that define the exports), OUT_DEF, OUT_LIB (GNU), OUT_MSVC_LIB.
execute_process(COMMAND ${NM} --defined-only ${OBJECTS}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on the export objects")
endif()

file(STRINGS ${DEF} def_lines)
set(out "LIBRARY VantrelUpdate.dll\nEXPORTS\n")
set(in_exports FALSE)
foreach(line IN LISTS def_lines)
    string(STRIP "${line}" name)
    if(name STREQUAL "EXPORTS")
        set(in_exports TRUE)
        continue()
    endif()
    if(NOT in_exports OR name STREQUAL "")
        continue()
    endif()
    string(REGEX MATCH " T _${name}@([0-9]+)\n" found "${symbols}")
    if(NOT found)
        message(FATAL_ERROR "export ${name} has no __stdcall definition")
    endif()
    string(APPEND out "    ${name}@${CMAKE_MATCH_1}\n")
endforeach()

file(WRITE ${OUT_DEF} "${out}")
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${OUT_DEF} -D VantrelUpdate.dll -l ${OUT_LIB}
                RESULT_VARIABLE dlltool_result)
if(NOT dlltool_result EQUAL 0)
    message(FATAL_ERROR "dlltool failed")
endif()
# -k keeps the decorated symbol and imports the name without its @bytes.
execute_process(COMMAND ${LLVM_DLLTOOL} -m i386 -k -d ${OUT_DEF} -l ${OUT_MSVC_LIB}
                RESULT_VARIABLE llvm_dlltool_result)
if(NOT llvm_dlltool_result EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool failed")
endif()
