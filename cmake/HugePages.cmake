# Builds the compiler's huge-page shim (hugepages.c) into the build folder while configuring, so that
# the first compile has it, and sets out_var to the environment entry that preloads it. Where it
# cannot be built or loaded, out_var is empty and the build goes on without it.
function(quillmar_hugepages_preload out_var)
    set(${out_var} "" PARENT_SCOPE)
    set(source ${PROJECT_SOURCE_DIR}/cmake/hugepages.c)
    set(library ${PROJECT_BINARY_DIR}/tools/libquillmar-hugepages.so)
    # The loader splits LD_PRELOAD at spaces and colons.
    if(NOT CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux" OR library MATCHES "[ :]")
        return()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    if(${source} IS_NEWER_THAN ${library})
        set(libraries "")
        if(CMAKE_DL_LIBS)
            set(libraries -l${CMAKE_DL_LIBS})
        endif()
        file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
        execute_process(COMMAND ${CMAKE_C_COMPILER} -O2 -shared -fPIC -o ${library} ${source} ${libraries}
            RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
        if(NOT result EQUAL 0)
            file(REMOVE ${library})
            message(STATUS "The compiler runs without its huge-page shim: ${CMAKE_C_COMPILER} could not build it")
            return()
        endif()
    endif()
    # A shim that does not load would print an error at every compile.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${library} ${CMAKE_C_COMPILER} --version
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT result EQUAL 0 OR errors)
        message(STATUS "The compiler runs without its huge-page shim: it does not load (${errors})")
        return()
    endif()
    set(${out_var} LD_PRELOAD=${library} PARENT_SCOPE)
endfunction()
